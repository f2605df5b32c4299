// The settings of Data/Tavrine.ini, read once at construction and written back section by section.
#pragma once
#include <string>

class CSetting {
public:
    // Reads GetExeDir() + "Data/Tavrine.ini".
    CSetting();
    // Reads the given file (tests).
    explicit CSetting(const std::string& iniPath);

    int SavePos();
    int SaveEvalGraph();
    int SaveSetting();
    int SaveGame();
    int SaveTcp();
    int SaveKifAnalysis();

    std::string m_strIniPath;

    // [SETTING]
    int m_bDebug;
    int m_nOutputLevel;
    int m_bOutputFile;
    int m_nHashSize;
    int m_nBookSize;
    int m_nPosX;
    int m_nPosY;
    int m_nKomaotoVolume;
    std::string m_strKomaImgFile;
    int m_nThreadNum;
    int m_nSearchThreads;  // derived: threads the search really uses
    int m_nProcessors;     // derived: logical processors
    int m_nStartCore;
    int m_bEvalGraphDisp;
    int m_nEvalGraphPosX;
    int m_nEvalGraphPosY;
    int m_nEvalGraphPosW;
    int m_nEvalGraphPosH;
    // [GAME]
    std::string m_strSenteName;
    std::string m_strGoteName;
    int m_bUseBook;
    int m_bRandom;
    int m_bKifCommentDisp;
    int m_bExpectThink;
    int m_bNyuugyoku;
    int m_bBookSearch;
    int m_bSennichiteSel;
    int m_nSentePlayer;
    int m_nGotePlayer;
    int m_nSenteLevel;
    int m_nGoteLevel;
    std::string m_strFormSente;
    std::string m_strFormGote;
    int m_nSenteComPort;
    int m_nGoteComPort;
    // [TCP]
    int m_nTcpMode;
    std::string m_strTcpClientIp;
    int m_nTcpClientPort;
    int m_nTcpServerPort;
    std::string m_strTcpUserName;
    std::string m_strTcpPassword;
    int m_bTcpKeepPasswd;
    int m_bTcpExtMode;
    int m_nTcpGameNameMode;
    std::string m_strTcpGameName;
    int m_bTcpGameNameNoSpecifi;
    int m_bTcpChangeSide;
    // [KIF_ANALYSIS]
    int m_nKifAnalysisLevel;
    // [ANALYSIS]
    int m_nAnalysisTime;

private:
    void Load();
};

extern CSetting* g_pSetting;

// The settings of Data/Tavrine.ini, read once at construction and written back section by section.
#pragma once
#include <string>

struct SSecretAccount;

class CSetting {
public:
    // The largest values the tables' settings take, in MB; 0 is one of their values (HASH_SIZE 0: sized
    // from the memory; BOOK_SIZE 0: the even-game book sized from its file). A book arena is counted in
    // 32 bits, so BOOK_SIZE stops below 4,096 MB.
    static constexpr int HASH_SIZE_MAX = 3000;
    static constexpr int BOOK_SIZE_MAX = 4095;

    // Reads GetExeDir() + "Data/Tavrine.ini".
    CSetting();
    // Reads the given file (tests). Only a regular file is read; anything else in its place is refused.
    explicit CSetting(const std::string& iniPath);

    // The writers: 1 when the keys were saved, 0 when the file was left as it was (m_strFileError says why).
    int SavePos();
    int SaveEvalGraph();
    int SaveSetting();
    int SaveGame();
    // Also keeps the password in the desktop's secret store when m_bTcpKeepPasswd is on, or forgets the one
    // kept there when it is off; the file never holds it. *pbPasswordKept: whether the store now holds it.
    int SaveTcp(bool* pbPasswordKept = nullptr);
    int SaveKifAnalysis();

    std::string m_strIniPath;
    // Why the file could not be read (its defaults then stand) or the last writer could not save it;
    // empty when that went well. The reason also goes to standard error, as there is no log yet at start-up.
    std::string m_strFileError;
    // The lines of the file that are no text, or hold a number out of its key's range or no number where
    // one is wanted, as read at construction ("<path>: 3行目など5行"): the keys on them keep their
    // defaults. Empty when there were none.
    std::string m_strFileDamage;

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
    // The server address and user name the password is kept under.
    SSecretAccount TcpAccount() const;
    bool KeepTcpPassword() const;
};

extern CSetting* g_pSetting;

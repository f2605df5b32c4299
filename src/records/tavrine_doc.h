// CTavrineDoc: the one game of the program. The start and current positions, the record of up to
// KIFU_MOVE_MAX entries with each entry's cumulative time and evaluation, a comment per position, the
// repetition history, both players, the game options, the network settings with the protocol state,
// the counters of a series of games, the game status and result. The document is passive: the game
// flow, the protocol and the tools read and write its fields; it is touched by the UI thread only.
#pragma once
#include <memory>
#include <string>

#include "board/board.h"
#include "records/record_data.h"
#include "records/record_file_ui.h"

enum {
    GAME_STATUS_THINKING = 0,
    GAME_STATUS_WAIT_COM = 1,
    GAME_STATUS_WAIT_TCP = 2,
    GAME_STATUS_WAIT_SIKOU = 3,
    GAME_STATUS_WAIT_INPUT = 4,
    GAME_STATUS_PICKED = 5,
    GAME_STATUS_STOPPED = 6,
    GAME_STATUS_NO_GAME = 7,
};

enum {
    PLAYER_HUMAN = 0,
    PLAYER_ENGINE = 1,
    PLAYER_COM = 2,
    PLAYER_TCP_SERVER = 3,
    PLAYER_TCP_CLIENT = 4,
    PLAYER_TCP = 5,
    PLAYER_SIKOU_DLL = 6,
};

// Kinds of record texts for LoadKifText.
enum { KIF_KIND_KIF = 0, KIF_KIND_KI2 = 1, KIF_KIND_CSA = 2, KIF_KIND_YAHOO = 3, KIF_KIND_USI = 4 };

class CTavrineDoc {
public:
    // The defaults come from g_pSetting when it exists (else the built-in defaults of the settings).
    CTavrineDoc();
    CTavrineDoc(const CTavrineDoc&) = delete;
    CTavrineDoc& operator=(const CTavrineDoc&) = delete;

    // ---- New records.
    void Init(int nStartIdx, const CBoard* pBoard);
    void Init(int nStartIdx);
    int Init(const char* pszBOD);
    int InitCSA(const char* pszCSA);
    int InitSFEN(const char* pszSFEN);
    void SetStartBoard(const CBoard* pBoard);
    int SetStartBoard(const char* pszBOD);
    int SetStartBoardCSA(const char* pszCSA);

    // ---- The record.
    // Appends a move made on m_CurrentBoard (boardAfter). 1 when recorded; 0, nothing changed, when the
    // record is full (KIFU_MOVE_MAX entries), with the reason in the log.
    int AddMove(const CSST& move, const CBoard& boardAfter, const std::string& comment, int nEval);
    void SetCurrentMove(int n);
    void UpdateGameStatus();
    void SetStatusToMove();
    int GetKindToMove() const;
    int GetKindNotToMove() const;

    // ---- Players and results.
    const std::string& GetPlayerName(std::string* pOut, int nSide) const;
    void SetPlayersFromNames();
    void SwapSides();
    void AddResult();
    const std::string& GetTitleText(std::string* pOut) const;

    // ---- Record files and texts (doc_files.cpp). Texts are UTF-8; files CP932 (UTF-8 when the bytes are).
    int LoadKifFile(const char* pszPath);
    int OpenKifFile();
    // Saves through the save dialog in the format of the chosen name's extension (.kif/.kifu KIF,
    // .ki2/.ki2u KI2, .csa CSA); any other name gets ".kif" added (RecordSavePath).
    int SaveKifFile();
    int LoadKifText(int nKind, const std::string& text);
    void GetKifText(std::string* pOut) const;
    // The KI2 text of the record, with the move comments when bComment is 1.
    void GetKi2Text(std::string* pOut, int bComment) const;
    void GetCsaText(std::string* pOut) const;
    // The USI record line "position ... moves ..." (no line end).
    void GetSfenText(std::string* pOut) const;
    // The record as the writers take it (names with their network prefixes, the start diagram).
    void GetRecordData(CRecordData& record) const;
    // Replaces the record with one a reader accepted: start position, moves, times, comments, names,
    // dates, event and opening, and the history of every position including the last.
    void SetRecordData(const CRecordData& record);

    CBoard m_CurrentBoard{};
    int m_nPlayerKind[2];
    std::string m_strName[2];
    int m_nLevel[2];
    int m_bRandom;
    int m_bUseBook;
    int m_bBookSearch;
    int m_bExpectThink;
    int m_bNyuugyoku;
    int m_bSennichiteSel;
    int m_bKifCommentDisp;
    std::string m_strForm[2];
    int m_nComPort[2];
    int m_nTcpMode;
    std::string m_strTcpClientIp;
    int m_nTcpClientPort;
    int m_nTcpServerPort;
    std::string m_strTcpUserName;
    std::string m_strTcpPassword;
    int m_bTcpKeepPasswd;
    int m_nTcpState;
    std::string m_strGameId;
    int m_bTcpExtMode;
    int m_nTcpGameNameMode;
    std::string m_strTcpGameName;
    std::string m_strTcpGameSide;
    int m_bTcpGameSideFree;
    int m_bTcpGameNameNoSpecifi;
    int m_bTcpChangeSide;
    int m_bRenzoku;
    int m_nRenzokuTotal;
    int m_nRenzokuRest;
    int m_nResultCount[9];
    std::string m_strKifPrefix;
    int m_bEvenBoard;
    int m_bReverse;
    int m_nGameStatus;
    int m_nWinner;
    int m_bAnalysis;
    int m_nAnalysisLevel;
    double m_dAnalysisTime;
    int m_nTotalTime[2];
    CBoard m_StartBoard{};
    CSSTBase m_Kifu;
    int m_nCurrentMove;
    int m_nLastMove;
    int m_nStartIdx;
    int m_nTime[KIFU_MAX];
    std::string m_strComment[KIFU_MAX];
    int m_nEval[KIFU_MAX];
    CBoardKey m_History[KIFU_MAX];
    std::string m_strStartTime;
    std::string m_strEndTime;
    CSST m_Predicted;
    int m_nPredictHits;
    int m_nPredictCount;
    std::string m_strFileName;
    // Event (棋戦) and opening (戦型) of a loaded record, written back when it is saved.
    std::string m_strEvent;
    std::string m_strOpening;
    // After LoadKifText (and so LoadKifFile) read a record only up to a bad line: the message that says
    // so, with the line's number and text, for the window to show; empty after a whole read. Every new
    // record empties it.
    std::string m_strLoadWarning;
    // File dialogs and message boxes; the program fills it, null answers nothing (dialogs cancelled).
    IRecordFileUi* m_pFileUi = nullptr;

private:
    void ClearRecordArrays(int nFrom);
    CSST m_KifuStorage[KIFU_MAX];
};

// Kind and level from a player name (see CTavrineDoc::SetPlayersFromNames).
void ParsePlayerName(const std::string& name, int* pKind, int* pLevel);
// The key of a position for the repetition history.
void MakeHistoryKey(const CBoard& board, CBoardKey& key);

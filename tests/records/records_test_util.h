// Shared helpers of the record tests: the hash keys, records built from USI moves, and a document that
// answers its dialogs from the test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/board.h"
#include "board/board_text.h"
#include "records/record_data.h"
#include "platform/codepage.h"
#include "records/kif.h"
#include "records/tavrine_doc.h"

class RecordsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }

    // A fresh folder of this test alone: ctest runs the tests side by side, and two builds' tests may run at
    // once, so files of the same name written by other tests never land in it.
    static std::filesystem::path TestDir(const char* szKind)
    {
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / szKind /
                                          (std::string(pInfo->test_suite_name()) + "." + pInfo->name() + "." +
                                           std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }
};

// Plays the USI moves ("7g7f 3c3d ...") on the start position into record; every move must be legal.
inline void AddUsiMoves(CRecordData& record, const std::string& usi)
{
    CBoard board = record.m_StartBoard;
    for (const CSST& sst : record.m_Moves) {
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(sst, undo);
    }
    std::istringstream in(usi);
    std::string token;
    while (in >> token) {
        CSST sst;
        ASSERT_TRUE(sst.SetFromUSI(token, board)) << token;
        ASSERT_TRUE(sst.IsValid(board)) << token;
        record.m_Moves.push_back(sst);
        const int n = static_cast<int>(record.m_Moves.size());
        record.m_nTime.push_back((n >= 3 ? record.m_nTime[n - 3] : 0) + n % 7);
        CBoardUndo undo;
        undo.ClearLog();
        board.Move(sst, undo);
    }
    record.m_strComment.resize(record.m_Moves.size() + 1);
}

// The legal moves of the side to move (the generator needs the board to try them on).
inline std::vector<CSST> LegalMoves(CBoard& board)
{
    CSST buf[SST_LIST_MAX];
    CSSTBase list{buf, SST_LIST_MAX};
    list.GenAll(board, board.m_nSide, 0, 0);
    std::vector<CSST> legal;
    for (int i = 0; i < list.m_nSize; i++)
        if (list.m_pSST[i].IsValid(board))
            legal.push_back(list.m_pSST[i]);
    return legal;
}

// Appends a move to the record with no time and makes it on board.
inline void PlayMove(CRecordData& record, CBoard& board, const CSST& sst)
{
    record.m_Moves.push_back(sst);
    record.m_nTime.push_back(0);
    CBoardUndo undo;
    undo.ClearLog();
    board.Move(sst, undo);
}

// A record from a start-position index (0..11) and USI moves.
inline CRecordData MakeRecord(int nStartIdx, const std::string& usi)
{
    CRecordData record;
    record.Reset();
    record.m_nStartIdx = nStartIdx;
    if (nStartIdx > 0) {
        EXPECT_TRUE(record.m_StartBoard.Init(GetTeaiBOD(nStartIdx)));
    }
    AddUsiMoves(record, usi);
    return record;
}

// Appends a special entry of the side to move after the record's moves.
inline void AddSpecial(CRecordData& record, int nStatus)
{
    CSST sst{};
    sst.m_nSrcOwner = static_cast<std::uint8_t>((record.m_StartBoard.m_nSide + record.m_Moves.size()) & 1);
    sst.m_nSrcPos = 255;
    sst.m_nGetIndex = 255;
    sst.m_nStatus = static_cast<std::uint8_t>(nStatus);
    record.m_Moves.push_back(sst);
    record.m_nTime.push_back(record.m_nTime.size() >= 2 ? record.m_nTime[record.m_nTime.size() - 2] : 0);
    record.m_strComment.resize(record.m_Moves.size() + 1);
}

// Records that every format's round trip reads back: a mate problem, a pass, each ending, handicaps.
inline CRecordData MateProblemDiagram()
{
    CRecordData rec;
    rec.Reset();
    EXPECT_TRUE(rec.m_StartBoard.InitSFEN("sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1"));
    rec.m_nStartIdx = TEAI_OTHER;
    rec.m_strStartDiagram = rec.m_StartBoard.GetBODString(TEAI_OTHER, 0);
    AddUsiMoves(rec, "G*5b");
    AddSpecial(rec, SST_TSUMI);
    return rec;
}

inline CRecordData WithPass()
{
    CRecordData rec = MakeRecord(TEAI_HIRATE, "7g7f");
    AddSpecial(rec, SST_PASS);
    AddUsiMoves(rec, "2g2f");
    return rec;
}

template <int kStatus>
inline CRecordData EndsWith()
{
    CRecordData rec = MakeRecord(TEAI_HIRATE, "7g7f 3c3d 2g2f");
    AddSpecial(rec, kStatus);
    return rec;
}

template <int kTeai>
inline CRecordData Handicap()
{
    CRecordData rec = MakeRecord(kTeai, "5a5b 7g7f");
    rec.m_strName[0] = "下手の人";
    rec.m_strName[1] = "上手の人";
    return rec;
}

// A move read back is the move written.
inline void ExpectSameMove(const CSST& a, const CSST& b, int i)
{
    SCOPED_TRACE(i);
    EXPECT_EQ(a.m_nStatus, b.m_nStatus);
    EXPECT_EQ(a.m_nSrcOwner, b.m_nSrcOwner);
    if (a.m_nStatus != SST_MOVE)
        return;
    EXPECT_EQ(a.m_nSrcKind, b.m_nSrcKind);
    EXPECT_EQ(a.m_nSrcPos, b.m_nSrcPos);
    EXPECT_EQ(a.m_nAfterPos, b.m_nAfterPos);
    EXPECT_EQ(a.m_bSrcNari, b.m_bSrcNari);
    EXPECT_EQ(a.m_bAfterNari, b.m_bAfterNari);
    EXPECT_EQ(a.m_nGetIndex == 255, b.m_nGetIndex == 255);
}

// The file dialogs and message boxes of a test: fixed answers, messages kept.
class CTestFileUi : public IRecordFileUi {
public:
    std::string m_strPath;  // answered to both dialogs; empty: cancelled
    std::vector<std::string> m_Messages;
    CFileDialogSpec m_LastSpec;

    bool AskOpenPath(const CFileDialogSpec& dialog, std::string& path) override { return Answer(dialog, path); }
    bool AskSavePath(const CFileDialogSpec& dialog, std::string& path) override { return Answer(dialog, path); }
    void MessageBox(const std::string& text) override { m_Messages.push_back(text); }

private:
    bool Answer(const CFileDialogSpec& dialog, std::string& path)
    {
        m_LastSpec = dialog;
        path = m_strPath;
        return !path.empty();
    }
};

inline std::unique_ptr<CTavrineDoc> MakeDoc() { return std::make_unique<CTavrineDoc>(); }

// Everything a failed load must leave as it was.
inline std::string DocSnapshot(const CTavrineDoc& doc)
{
    std::string text;
    doc.GetKifText(&text);
    std::ostringstream out;
    out << text << "|" << doc.m_nCurrentMove << "|" << doc.m_nLastMove << "|" << doc.m_nStartIdx << "|"
        << doc.m_strFileName << "|" << doc.m_nPlayerKind[0] << doc.m_nPlayerKind[1] << "|" << doc.m_nGameStatus
        << "|" << doc.m_CurrentBoard.m_nHash << "|" << doc.m_History[doc.m_nLastMove].m_nHash;
    return out.str();
}

// The CP932 bytes of a UTF-8 text that CP932 can hold.
inline std::string Cp932(const std::string& utf8)
{
    std::string out;
    EXPECT_TRUE(Utf8ToCp932(utf8, out));
    return out;
}

// A row of a malformed-file table: the file's bytes and what the refusal must say.
struct MalformedRow {
    const char* m_szName;
    std::string m_strBytes;
    const char* m_szReason;  // part of the message shown
};

// A refused record file: the bytes saved under path, loaded into a document that holds goodText (of
// kind nKind, with the comment "一手目" on its first move), fail with one message holding szReason, whole
// (valid UTF-8: a part of a line it quotes is never cut inside a character), and the game stays exactly
// as it was.
inline void ExpectFileRefused(int nKind, const std::string& goodText, const std::string& path,
                              const std::string& bytes, const char* szReason)
{
    auto doc = MakeDoc();
    CTestFileUi ui;
    doc->m_pFileUi = &ui;
    ASSERT_EQ(doc->LoadKifText(nKind, goodText), 1);
    doc->m_strFileName = "before.kif";
    doc->SetCurrentMove(1);
    const std::string before = DocSnapshot(*doc);

    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(doc->LoadKifFile(path.c_str()), 0);
    ASSERT_EQ(ui.m_Messages.size(), 1u);
    EXPECT_NE(ui.m_Messages[0].find(szReason), std::string::npos) << ui.m_Messages[0];
    EXPECT_TRUE(IsValidUtf8(ui.m_Messages[0])) << ui.m_Messages[0];
    EXPECT_EQ(ui.m_Messages[0].find("\n0行目"), std::string::npos) << "no line 0: " << ui.m_Messages[0];
    EXPECT_EQ(DocSnapshot(*doc), before);
    EXPECT_EQ(doc->m_strComment[1], "一手目");
}

// The game document: new records, the record and its cursor, players and results.
#include "records_test_util.h"

namespace {

// Fixture whose helpers send moves through the document's own AddMove, so the record, the history
// and the times come from AddMove itself rather than being set by hand.
class DocTest : public RecordsTest {
protected:
    // Makes the USI move on the document's board and records it with the given time.
    static int Play(CTavrineDoc& doc, const std::string& usi, int nTime = 0, const std::string& comment = "")
    {
        // The move is read against the current board; a move that fails to read is reported by the
        // EXPECT, but the helper goes on with whatever sst holds.
        CSST sst;
        EXPECT_TRUE(sst.SetFromUSI(usi, doc.m_CurrentBoard)) << usi;
        // The move is made on a copy. Only when AddMove accepts it does the copy replace
        // m_CurrentBoard, so a refused move leaves the board as it was.
        CBoard after = doc.m_CurrentBoard;
        CBoardUndo undo;
        undo.ClearLog();
        after.Move(sst, undo);
        // The time goes in at m_nLastMove, the index the new move will take. The KIFU_MAX guard
        // keeps the write inside m_nTime when the record is already full.
        if (doc.m_nLastMove < KIFU_MAX)
            doc.m_nTime[doc.m_nLastMove] = nTime;
        // 7 is the evaluation recorded with the move, and comment is the text for the position
        // before it; AddMoveRecordsCommentEvaluationAndHistory reads both back at index 5 after
        // the sixth move.
        const int bAdded = doc.AddMove(sst, after, comment, 7);
        if (bAdded)
            doc.m_CurrentBoard = after;
        return bAdded;
    }
    // Walks the two kings out and back in a four-ply cycle, so any count of plies stays legal and
    // every fourth ply returns to the start position. Ply i+1 gets time i+1, so the tenth ply has
    // time 10 at m_nTime[9].
    static void PlayKingWalk(CTavrineDoc& doc, int nMoves)
    {
        static const char* const s_szCycle[4] = {"5i4h", "5a4b", "4h5i", "4b5a"};
        for (int i = 0; i < nMoves; i++)
            ASSERT_EQ(Play(doc, s_szCycle[i % 4], i + 1), 1) << i;
    }
};

// A new document starts on the even game with no moves and no game running. Its start and end
// times are equal, and the even game's hash is on both its start board and the first history
// entry.
TEST_F(DocTest, FreshDocument)
{
    auto doc = MakeDoc();
    EXPECT_EQ(doc->m_nGameStatus, GAME_STATUS_NO_GAME);
    EXPECT_EQ(doc->m_nStartIdx, TEAI_HIRATE);
    EXPECT_EQ(doc->m_nLastMove, 0);
    EXPECT_EQ(doc->m_Kifu.m_nSize, 0);
    EXPECT_EQ(doc->m_strStartTime, doc->m_strEndTime);
    EXPECT_EQ(doc->m_StartBoard.m_nHash, HIRATE_HASH);
    EXPECT_EQ(doc->m_History[0].m_nHash, HIRATE_HASH);
}

// In these rows only an engine at index 0 against a human starts thinking at once. The board is
// reversed just where a machine holds index 0 and a human holds index 1.
TEST_F(DocTest, InitSetsStatusAndReverseFromThePlayers)
{
    struct Row {
        int m_nKind0, m_nKind1, m_nStatus, m_bReverse;
    };
    const Row kRows[] = {
        {PLAYER_ENGINE, PLAYER_HUMAN, GAME_STATUS_THINKING, 1},
        {PLAYER_COM, PLAYER_HUMAN, GAME_STATUS_NO_GAME, 1},
        {PLAYER_HUMAN, PLAYER_HUMAN, GAME_STATUS_NO_GAME, 0},
        {PLAYER_HUMAN, PLAYER_ENGINE, GAME_STATUS_NO_GAME, 0},
    };
    auto doc = MakeDoc();
    // One document serves all rows, so each Init must set both the status and reverse, whatever
    // the row before left.
    for (const Row& row : kRows) {
        doc->m_nPlayerKind[0] = row.m_nKind0;
        doc->m_nPlayerKind[1] = row.m_nKind1;
        doc->Init(TEAI_HIRATE);
        EXPECT_EQ(doc->m_nGameStatus, row.m_nStatus) << row.m_nKind0 << row.m_nKind1;
        EXPECT_EQ(doc->m_bReverse, row.m_bReverse) << row.m_nKind0 << row.m_nKind1;
    }
}

TEST_F(DocTest, InitFromABoardRecognisesTheStart)
{
    struct Row {
        const char* m_szSfen;
        int m_nStartIdx;
    };
    // startpos is expected as TEAI_CURRENT, the 角落ち SFEN with 後手 to move as TEAI_KAKU, and a
    // position that is no handicap as TEAI_OTHER.
    const Row kRows[] = {
        {"startpos", TEAI_CURRENT},
        {"sfen lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", TEAI_KAKU},
        {"sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1", TEAI_OTHER},
    };
    for (const Row& row : kRows) {
        auto doc = MakeDoc();
        ASSERT_EQ(doc->InitSFEN(row.m_szSfen), 1) << row.m_szSfen;
        EXPECT_EQ(doc->m_nStartIdx, row.m_nStartIdx) << row.m_szSfen;
    }
    // Every index sets its start position, the 九枚落ち one included; -2 without a board is refused.
    auto doc = MakeDoc();
    // The loop counts on the indexes from TEAI_HIRATE to TEAI_KYUMAI being consecutive.
    for (int nTeai = TEAI_HIRATE; nTeai <= TEAI_KYUMAI; nTeai++) {
        doc->Init(nTeai);
        EXPECT_EQ(doc->m_nStartIdx, nTeai);
        EXPECT_EQ(doc->m_StartBoard.GetTeaiIndex(), nTeai);
    }
    // TEAI_KYUMAI is what the loop's last pass left, so this expectation shows the index unchanged
    // rather than set to TEAI_OTHER.
    doc->Init(TEAI_OTHER);
    EXPECT_EQ(doc->m_nStartIdx, TEAI_KYUMAI);
    // A text the board refuses leaves the document as it was.
    doc->Init(TEAI_KAKU);
    // In 角落ち 後手 moves first, so the king move 5a5b is legal as the first ply.
    Play(*doc, "5a5b");
    EXPECT_EQ(doc->Init("これは盤面ではない"), 0);
    EXPECT_EQ(doc->InitSFEN("sfen xyz"), 0);
    // Both refused texts leave the handicap and the one played move in place.
    EXPECT_EQ(doc->m_nStartIdx, TEAI_KAKU);
    EXPECT_EQ(doc->m_nLastMove, 1);
}

TEST_F(DocTest, InitKeepingThePositionCutsTheRecord)
{
    auto doc = MakeDoc();
    PlayKingWalk(*doc, 40);
    doc->m_strComment[15] = "後の局面";
    doc->SetCurrentMove(10);
    const std::uint64_t nHash = doc->m_CurrentBoard.m_nHash;
    // With the cursor at move 10, Init(TEAI_CURRENT) keeps that position and drops moves 11 to 40
    // together with their comments and times.
    doc->Init(TEAI_CURRENT);
    EXPECT_EQ(doc->m_nLastMove, 10);
    EXPECT_EQ(doc->m_Kifu.m_nSize, 10);
    EXPECT_EQ(doc->m_strComment[15], "");
    // Ply 10 got time 10 from PlayKingWalk and stays at index 9; index 10, the first dropped
    // entry, is zero.
    EXPECT_EQ(doc->m_nTime[9], 10);
    EXPECT_EQ(doc->m_nTime[10], 0);
    EXPECT_EQ(doc->m_CurrentBoard.m_nHash, nHash);
}

TEST_F(DocTest, AddMoveRecordsCommentEvaluationAndHistory)
{
    auto doc = MakeDoc();
    PlayKingWalk(*doc, 5);
    // After five plies 後手 is to move, so 3c3d is its pawn. The comment and the evaluation 7 land
    // at index 5, the position before this sixth move, and index 6 stays empty.
    ASSERT_EQ(Play(*doc, "3c3d", 9, "指す前の局面"), 1);
    EXPECT_EQ(doc->m_strComment[5], "指す前の局面");
    EXPECT_EQ(doc->m_strComment[6], "");
    EXPECT_EQ(doc->m_nEval[5], 7);
    EXPECT_EQ(doc->m_nLastMove, 6);
    EXPECT_EQ(doc->m_nCurrentMove, 6);
    EXPECT_EQ(doc->m_History[6].m_nHash, doc->m_CurrentBoard.m_nHash);
    // After 後手's move, the side to move is the one stored as 0.
    EXPECT_EQ(doc->m_History[6].m_nSide, 0);
}

TEST_F(DocTest, AddMoveStopsAtTheLastEntryTheArraysHold)
{
    auto doc = MakeDoc();
    // The walk fills the record to KIFU_MOVE_MAX. The next Play must return 0, and the snapshot
    // shows that nothing in the document changed.
    PlayKingWalk(*doc, KIFU_MOVE_MAX);
    EXPECT_EQ(doc->m_nLastMove, KIFU_MOVE_MAX);
    const std::string before = DocSnapshot(*doc);
    EXPECT_EQ(Play(*doc, "4b5a"), 0);
    EXPECT_EQ(DocSnapshot(*doc), before);
    // The full record saves and loads back whole.
    std::string text;
    // The full record is written as KIF and read into a second document, which must hold every
    // move and reach the same hash at the last entry.
    doc->GetKifText(&text);
    auto back = MakeDoc();
    ASSERT_EQ(back->LoadKifText(KIF_KIND_KIF, text), 1);
    EXPECT_EQ(back->m_nLastMove, KIFU_MOVE_MAX);
    EXPECT_EQ(back->m_History[KIFU_MOVE_MAX].m_nHash, doc->m_History[KIFU_MOVE_MAX].m_nHash);
}

TEST_F(DocTest, SetCurrentMoveReplaysWithTimes)
{
    auto doc = MakeDoc();
    PlayKingWalk(*doc, 6);
    const std::uint64_t nHashAt3 = doc->m_History[3].m_nHash;
    doc->SetCurrentMove(3);
    EXPECT_EQ(doc->m_CurrentBoard.m_nHash, nHashAt3);
    EXPECT_EQ(doc->m_nTotalTime[0], 3);
    EXPECT_EQ(doc->m_nTotalTime[1], 2);
    doc->SetCurrentMove(0);
    EXPECT_EQ(doc->m_CurrentBoard.m_nHash, HIRATE_HASH);
    EXPECT_EQ(doc->m_nTotalTime[0] + doc->m_nTotalTime[1], 0);
    // The cursor is at 0 before both calls, so expecting 0 after 7 (past the last move, 6) and
    // after -1 shows that neither out-of-range value is taken.
    doc->SetCurrentMove(7);
    EXPECT_EQ(doc->m_nCurrentMove, 0);
    doc->SetCurrentMove(-1);
    EXPECT_EQ(doc->m_nCurrentMove, 0);
    // Play resumed from move 2 cuts the record there.
    doc->SetCurrentMove(2);
    // Handing index 0 to COM at move 2 and updating the status resumes play from there: the
    // document waits on COM and the record is cut to two moves.
    doc->m_nPlayerKind[0] = PLAYER_COM;
    doc->UpdateGameStatus();
    EXPECT_EQ(doc->m_nGameStatus, GAME_STATUS_WAIT_COM);
    EXPECT_EQ(doc->m_nLastMove, 2);
    EXPECT_EQ(doc->m_Kifu.m_nSize, 2);
}

TEST_F(DocTest, PlayerNames)
{
    struct NameRow {
        int m_nKind;
        const char* m_szName;
    };
    const NameRow kNames[] = {
        {PLAYER_HUMAN, "あなた"},          {PLAYER_ENGINE, "Tavrine_LV12_Ver3.9.0"}, {PLAYER_COM, "COM3"},
        {PLAYER_TCP_SERVER, "TCP SERVER"}, {PLAYER_TCP_CLIENT, "TCP CLIENT"},        {PLAYER_SIKOU_DLL, "SIKOU_DLL"},
        {99, "---"},
    };
    // With the stored name empty, the kind decides the name: level 12 goes into the engine's name,
    // port 3 into COM's, and an unknown kind such as 99 gives "---". A stored name wins over all
    // of them.
    auto doc = MakeDoc();
    doc->m_strName[1].clear();
    doc->m_nLevel[1] = 12;
    doc->m_nComPort[1] = 3;
    std::string name;
    for (const NameRow& row : kNames) {
        doc->m_nPlayerKind[1] = row.m_nKind;
        EXPECT_EQ(doc->GetPlayerName(&name, 5), row.m_szName);
    }
    doc->m_strName[1] = "名人";
    EXPECT_EQ(doc->GetPlayerName(&name, 1), "名人");

    struct ParseRow {
        const char* m_szName;
        int m_nKind, m_nLevel;
    };
    const ParseRow kParses[] = {
        {"Tavrine_LV7_Ver3.9.0", PLAYER_ENGINE, 7}, {"Tavrine_LV12_Ver3.9.0", PLAYER_ENGINE, 12},
        {"Lv5 と名乗る", PLAYER_ENGINE, 5},         {"Lv23", PLAYER_ENGINE, 23},
        {"Tavrine_LV", PLAYER_ENGINE, 0},           {"Lv", PLAYER_ENGINE, 0},
        {"羽生", PLAYER_HUMAN, 0},                   {"あなた", PLAYER_HUMAN, 0},
    };
    for (const ParseRow& row : kParses) {
        // nKind and nLevel start at -1, so a value ParsePlayerName leaves unset shows as a
        // failure. By these rows, "LV" or "Lv" in the name makes an engine, with the digits after
        // it as the level, or 0 when none follow.
        int nKind = -1, nLevel = -1;
        ParsePlayerName(row.m_szName, &nKind, &nLevel);
        EXPECT_EQ(nKind, row.m_nKind) << row.m_szName;
        EXPECT_EQ(nLevel, row.m_nLevel) << row.m_szName;
    }
}

// By these rows the nine counters are the engine's wins, losses and draws overall, then the same
// three with the engine at index 0, then at index 1. An engine on both sides counts once, at index
// 0. For example, an engine at index 1 that wins sets counters 0 and 6.
TEST_F(DocTest, AddResultCountsByTheEnginesSide)
{
    struct Row {
        int m_nKind0, m_nKind1, m_nWinner;
        int m_nCount[9];
    };
    const Row kRows[] = {
        {PLAYER_ENGINE, PLAYER_HUMAN, 1, {0, 1, 0, 0, 1, 0, 0, 0, 0}},
        {PLAYER_ENGINE, PLAYER_HUMAN, 0, {1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {PLAYER_HUMAN, PLAYER_ENGINE, 1, {1, 0, 0, 0, 0, 0, 1, 0, 0}},
        {PLAYER_HUMAN, PLAYER_ENGINE, 0, {0, 1, 0, 0, 0, 0, 0, 1, 0}},
        {PLAYER_HUMAN, PLAYER_ENGINE, -1, {0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {PLAYER_ENGINE, PLAYER_ENGINE, -1, {0, 0, 1, 0, 0, 1, 0, 0, 0}},
    };
    for (const Row& row : kRows) {
        // A fresh document per row, so each row's counts start from zero.
        auto doc = MakeDoc();
        doc->m_nPlayerKind[0] = row.m_nKind0;
        doc->m_nPlayerKind[1] = row.m_nKind1;
        doc->m_nWinner = row.m_nWinner;
        doc->AddResult();
        for (int i = 0; i < 9; i++)
            EXPECT_EQ(doc->m_nResultCount[i], row.m_nCount[i]) << row.m_nKind0 << row.m_nWinner << " " << i;
    }
}

}  // namespace

// Nothing of a loaded record stays with the next one: its event, opening, dates and load warning go
// with every way a new record starts (new game, handicap, pasted position, another record).
TEST_F(DocTest, NewRecordKeepsNothingOfTheLoadedOne)
{
    // The second move's from square (78) does not fit ３四歩, so that line is read as a bad one. It
    // leaves a load warning to be cleared along with the header fields.
    const std::string loaded = "棋戦：竜王戦\r\n戦型：矢倉\r\n開始日時：1999/01/02 10:00:00\r\n"
                               "終了日時：1999/01/02 18:00:00\r\n手合割：平手\r\n先手：甲\r\n後手：乙\r\n"
                               "手数----指手---------消費時間--\r\n   1 ７六歩(77)\r\n   2 ３四歩(78)\r\n";
    // Each row is one way to begin a new record, held as a plain function on the document.
    const struct {
        const char* m_szName;
        void (*m_pStart)(CTavrineDoc&);
    } kRows[] = {
        {"new even game", [](CTavrineDoc& d) { d.Init(TEAI_HIRATE); }},
        {"new handicap game", [](CTavrineDoc& d) { d.Init(TEAI_KAKU); }},
        {"pasted diagram", [](CTavrineDoc& d) { ASSERT_EQ(d.Init(GetTeaiBOD(TEAI_HISHA).c_str()), 1); }},
        {"pasted SFEN", [](CTavrineDoc& d) { ASSERT_EQ(d.InitSFEN("sfen 4k4/9/9/9/9/9/9/9/4K4 b G 1"), 1); }},
        {"pasted record without them",
         [](CTavrineDoc& d) { ASSERT_EQ(d.LoadKifText(KIF_KIND_USI, "position startpos moves 2g2f"), 1); }},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        auto doc = MakeDoc();
        ASSERT_EQ(doc->LoadKifText(KIF_KIND_KIF, loaded), 1);
        ASSERT_EQ(doc->m_strEvent, "竜王戦");
        ASSERT_FALSE(doc->m_strLoadWarning.empty()) << "the second move is read as a bad line";
        // The new start replaces the loaded record on the same document, so any field it fails to
        // reset shows in the checks below.
        row.m_pStart(*doc);
        EXPECT_TRUE(doc->m_strEvent.empty());
        EXPECT_TRUE(doc->m_strOpening.empty());
        EXPECT_TRUE(doc->m_strLoadWarning.empty());
        // The dates are checked by the absence of the loaded year rather than by being empty.
        EXPECT_EQ(doc->m_strStartTime.find("1999"), std::string::npos);
        EXPECT_EQ(doc->m_strEndTime.find("1999"), std::string::npos);
        std::string kif, csa;
        doc->GetKifText(&kif);
        doc->GetCsaText(&csa);
        // The keys are still written, with nothing after them, in both formats.
        EXPECT_NE(kif.find("\r\n棋戦：\r\n戦型：\r\n"), std::string::npos) << kif;
        EXPECT_EQ(kif.find("1999"), std::string::npos) << kif;
        EXPECT_NE(csa.find("$EVENT:\r\n"), std::string::npos) << csa;
        EXPECT_EQ(csa.find("矢倉"), std::string::npos) << csa;
    }
}

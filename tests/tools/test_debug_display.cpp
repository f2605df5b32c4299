// The debug displays of a position: each display's lines and their order on small positions, the free
// capture flags, the book-move line, the candidate list in and out of check with its depth costs, the
// sixteen depth rows, the phase groups, and the position transforms undone by doing them twice.
#include <gtest/gtest.h>

#include <cinttypes>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"
#include "opening/book.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "shared/info_window.h"
#include "tools/debug_display.h"

namespace {

// Starts from the even position, then loads the SFEN. On a failed parse the test fails, but a
// board is still returned.
CBoard BoardFromSfen(const std::string& sfen)
{
    CBoard board;
    board.InitHirate();
    EXPECT_EQ(board.InitSFEN("sfen " + sfen), 1) << sfen;
    return board;
}

// Converts a USI move on this board. A failed conversion fails the test and returns the CSST as it
// stands.
CSST Usi(const CBoard& board, const char* szMove)
{
    CSST sst;
    EXPECT_EQ(sst.SetFromUSI(szMove, board), 1) << szMove;
    return sst;
}

// Routes the global info window to the fixture's own window, whose text and coloured runs the
// tests read. The program objects give engine state to the whole suite, and are built once before
// the first test.
class DebugDisplayTest : public ::testing::Test {
protected:
    // The engine state: parameters and progress weights for the evaluation and the move ordering.
    static void SetUpTestSuite() { s_pObjects = std::make_unique<CProgramObjects>(CProgramObjectsOptions::EngineStateOnly()); }
    static void TearDownTestSuite() { s_pObjects.reset(); }

    DebugDisplayTest()
    {
        // Window output must be on, or the window's text stays empty.
        m_log.m_bWindowOutput = 1;
        m_pPrevious = g_pInfoWindow;
        g_pInfoWindow = &m_log;
    }
    // Restores the previous window, so later tests do not write into one that has been destroyed.
    ~DebugDisplayTest() override { g_pInfoWindow = m_pPrevious; }

    std::string Text() const { return m_log.GetText(); }
    // The log file: whole, where the window text drops the oldest lines of a long listing.
    std::string FileText() const { return m_dir.Read("debug.log"); }
    // The colour of the first run that holds the text; 0xFFFFFFFF when none does.
    COLORREF ColourOf(const std::string& text) const
    {
        for (const OutputRun& run : m_log.GetRuns())
            if (run.text.find(text) != std::string::npos)
                return run.colour;
        return 0xFFFFFFFF;
    }
    // The texts appear in this order.
    void ExpectInOrder(const std::vector<std::string>& texts) const
    {
        // Each search starts after the end of the previous match, so the texts must appear in the
        // given order without overlapping. A failed ASSERT returns from this helper only.
        const std::string log = Text();
        std::size_t from = 0;
        for (const std::string& text : texts) {
            const std::size_t at = log.find(text, from);
            ASSERT_NE(at, std::string::npos) << "missing after offset " << from << ": " << text;
            from = at + text.size();
        }
    }

    static std::unique_ptr<CProgramObjects> s_pObjects;
    CTempDir m_dir;
    // m_dir is declared before m_log, so the folder exists when the window's log path is taken.
    CInfoWindow m_log{9, true, m_dir.Path("debug.log")};
    CInfoWindow* m_pPrevious = nullptr;
};

std::unique_ptr<CProgramObjects> DebugDisplayTest::s_pObjects;

// The first player: king 5i, gold 5h, a pawn in hand; the second player: king 5a.
const char* const kSmall = "4k4/9/9/9/9/9/9/4G4/4K4 b P 1";

}  // namespace

TEST_F(DebugDisplayTest, KikiListsTheSidesPiecesInPieceOrderWithHandPieces)
{
    const CBoard board = BoardFromSfen(kSmall);
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        // The window is cleared between sides, so each pass compares only its own output.
        m_log.ClearOutput();
        debug_display::ShowKiki(board, side);
        const std::string heading = side == 0 ? "先手利き表示 ##############################\r\n"
                                              : "後手利き表示 ##############################\r\n";
        // The expected text is built from the board's own dumps. The test therefore checks what is
        // shown and in what order, not how kiki is computed.
        std::string expected = heading + board.DumpKiki(side);
        int nPieces = 0;
        for (int i = 0; i < board.m_nKomaNum; i++) {
            if (board.m_Koma[i].m_nOwner != side)
                continue;
            expected += board.m_Koma[i].GetString() + "\r\n" + board.DumpKomaKiki(i) + "\r\n";
            nPieces++;
        }
        // The first player has a king, a gold and a pawn in hand; the second player has only a
        // king.
        EXPECT_EQ(nPieces, side == 0 ? 3 : 1);  // the pawn in hand is listed too
        EXPECT_EQ(Text(), expected);
        EXPECT_EQ(ColourOf(heading), 0x006400u);
        EXPECT_EQ(ColourOf("■利きリスト"), 0x000000u);
    }
}

TEST(DebugDisplayFreeCaptures, FlagsFollowDefenceAndAttackerKind)
{
    struct Case {
        const char* szName;
        const char* szSfen;
        int nFirst, nSecond;
    } const cases[] = {
        {"kings only", "4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, 0},
        {"undefended gold under a rook", "4k4/9/9/9/1R3g3/9/9/9/4K4 b - 1", 1, 0},
        {"defended gold under a rook", "4k4/9/9/5s3/1R3g3/9/9/9/4K4 b - 1", 0, 0},
        {"defended gold under a pawn", "4k4/9/9/5s3/5g3/5P3/6G2/9/4K4 b - 1", 1, 0},
        {"defended pawn under a knight", "4k4/9/5s3/5p3/9/4N4/9/9/4K4 b - 1", 0, 0},
        {"undefended pawn under a gold", "4k4/9/9/9/5p3/6G2/9/9/4K4 b - 1", 1, 0},
        {"the second player takes", "4k4/9/9/9/r8/9/9/9/G3K4 b - 1", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const CBoard board = BoardFromSfen(c.szSfen);
        // The -1 start shows whether the function wrote the flag at all.
        int flags[2] = {-1, -1};
        debug_display::FindFreeCaptures(board, flags);
        EXPECT_EQ(flags[0], c.nFirst);
        EXPECT_EQ(flags[1], c.nSecond);
    }
    // A zero-initialised board has no pieces, and both flags still come back as 0.
    CBoard empty{};
    int flags[2] = {-1, -1};
    debug_display::FindFreeCaptures(empty, flags);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 0);
}

TEST_F(DebugDisplayTest, BoardInfoWritesItsLinesInOrderWithTheBookMoves)
{
    CBoard board;
    board.InitHirate();
    CBook book;
    book.Reset(0);
    ASSERT_EQ(book.Init(0, 1), 1);
    book.m_pRoot->SetKey(board);
    book.AddNode(book.m_pRoot);
    // The flag is passed in through m_nScore before the move is added, as 1 for 7g7f and 2 for
    // 2g2f.
    for (auto [szMove, nFlag] : {std::pair{"7g7f", 1}, std::pair{"2g2f", 2}}) {
        CSST sst = Usi(board, szMove);
        sst.m_nScore = static_cast<std::int16_t>(nFlag);
        ASSERT_NE(book.m_pRoot->AddMove(book, board, sst, 1), nullptr);
    }
    const std::string bookLine = debug_display::BookMovesText(book, board);
    std::string m0, m1;
    Usi(board, "7g7f").GetString(m0);
    Usi(board, "2g2f").GetString(m1);
    // Each move appears as index:move(flag) followed by a comma and two blanks, with the line
    // ended by CRLF. A position that is not in the book gives an empty string.
    EXPECT_EQ(bookLine, "定跡手：0:" + m0 + "(1),  1:" + m1 + "(2),  \r\n");
    CBoard other = BoardFromSfen(kSmall);
    EXPECT_EQ(debug_display::BookMovesText(book, other), "");

    CBoardInfoSources sources;
    sources.m_pBook = &book;
    char hashLine[96];
    // Built with the same format as the display, with the hash in upper-case hexadecimal.
    std::snprintf(hashLine, sizeof hashLine, "ハッシュ Hash:%" PRIX64 "  Pack:%u\r\n", board.m_nHash, board.MochigomaPack);
    debug_display::ShowBoardInfo(board, sources);
    ExpectInOrder({"＋＋＋　盤面評価情報　＋＋＋", hashLine, "評価関数のサイクル数:", "駒得再計算:0\r\n",
                   "類似ハッシュ 先手が攻め  Hash:", " \r\n類似ハッシュ 後手が攻め  Hash:",
                   "相手を詰める評価値:   先手：", "　後手：", "簡易詰みチェック: ", "桂馬で両取りチェック:\r\n",
                   "先手が詰み:NO 後手が詰み:NO \r\n", "駒損しない王手ができるか？:",
                   "ただで取れる駒があるか？ 先手:0 後手:0\r\n", bookLine, "PINされている駒：",
                   "囲い評価 先手:0 後手:0\r\n"});
}

TEST(DebugDisplayDeduction, DepthCostFollowsTheOrderingValue)
{
    struct Case {
        int nScore;
        int nStatus;
        int nDeduct;
    } const cases[] = {
        {105, SST_MOVE, 16}, {200, SST_MOVE, 16}, {106, SST_MOVE, 16}, {104, SST_MOVE, 16}, {100, SST_MOVE, 20},
        {50, SST_MOVE, 60},  {49, SST_MOVE, 60},  {1, SST_MOVE, 61},   {-100, SST_MOVE, 66}, {-30000, SST_MOVE, 255},
        {-100, SST_PASS, 45}, {300, SST_PASS, 45},
    };
    CSST moves[std::size(cases)];
    // The list and the cases are indexed together, so the check relies on SetCandidateDeductions
    // keeping the order.
    CSSTBase list(moves, static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        CSST sst;
        // Clear sets every other field to its default, so only score and status differ between
        // rows.
        sst.Clear();
        sst.m_nScore = static_cast<std::int16_t>(c.nScore);
        sst.m_nStatus = static_cast<std::uint8_t>(c.nStatus);
        list.Add(sst);
    }
    debug_display::SetCandidateDeductions(list);
    for (int i = 0; i < list.m_nSize; i++)
        EXPECT_EQ(list[i].m_nDeductPoint, cases[i].nDeduct) << cases[i].nScore << " status " << cases[i].nStatus;
}

TEST_F(DebugDisplayTest, CandidatesInCheckAreTheEvasionsOnly)
{
    // The first player's king 5i on the second player's rook's file: in check with the gold aside, and
    // out of check with the gold in between, pinned.
    struct Case {
        const char* szName;
        const char* szSfen;
        bool bInCheck;
    } const cases[] = {
        {"in check", "3k5/9/9/9/4r4/9/9/5G3/4K4 b - 1", true},
        {"out of check", "3k5/9/9/9/4r4/9/9/4G4/4K4 b - 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CBoard board = BoardFromSfen(c.szSfen);
        // Taken before the moves are tried, to prove that each Move and UnMove pair leaves the
        // board as it was.
        const std::string before = board.GetSFENString(1);
        ASSERT_EQ(debug_display::SideToMoveInCheck(board), c.bInCheck);
        CSST moves[SST_LIST_MAX];
        CSSTBase list(moves, SST_LIST_MAX);
        debug_display::GenCandidateMoves(board, list);
        ASSERT_GT(list.m_nSize, 0);
        int nLeavingAttacked = 0;
        for (int i = 0; i < list.m_nSize; i++) {
            CBoardUndo undo;
            // The undo record is saved before each move and handed back to UnMove with the same
            // move.
            board.SaveUndo(undo);
            board.Move(list[i], undo);
            // In check, no candidate leaves IsOute(1) true. Out of check, some do, so the list
            // there is not filtered for pinned pieces.
            nLeavingAttacked += board.IsOute(1) ? 1 : 0;
            board.UnMove(undo, list[i]);
        }
        if (c.bInCheck) {
            EXPECT_EQ(nLeavingAttacked, 0);
        } else {
            EXPECT_GT(nLeavingAttacked, 0);  // the pinned gold stepping aside
        }
        EXPECT_EQ(board.GetSFENString(1), before);
    }
}

TEST_F(DebugDisplayTest, CandidateTableIsSortedWithOneRowAMove)
{
    for (int bSorted : {0, 1}) {
        SCOPED_TRACE(bSorted);
        m_log.ClearOutput();
        CBoard board = BoardFromSfen("3k5/9/9/9/4r4/9/9/5G3/4K4 b - 1");
        CSST moves[SST_LIST_MAX];
        CSSTBase list(moves, SST_LIST_MAX);
        // Generated here only to know how many rows the table must hold. ShowMoveCandidates builds
        // its own list.
        debug_display::GenCandidateMoves(board, list);
        debug_display::ShowMoveCandidates(board, bSorted);
        const std::string log = Text();
        ExpectInOrder({"局面解析結果", " 指し手  1手目評価  指手評価  盤面評価  減点\r\n---------------+--+----\r\n"});
        // 25 is the length of the dashed rule with its CRLF, so the table begins right after it.
        const std::string table = log.substr(log.find("---------------+--+----\r\n") + 25);
        // Group 1 is the row index, right-aligned in three characters. Groups 3 to 5 are the three
        // scores, each with a sign and at least four characters, and group 6 is the
        // three-character deduction.
        static const std::regex row(R"(([ \d]{2}\d): (.*)\[([ \-\d]{3}-?\d+)\] \[([ \-\d]{3}-?\d+)\] \[([ \-\d]{3}-?\d+)\] \[([ \d]{2}\d)\] (.*)\r\n)");
        int nRows = 0;
        // Starts above any score, so the first row always passes the ordering check.
        int nPrevious = 1 << 20;
        for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it) {
            // Rows are numbered from 0 with no gaps. With either setting of bSorted, the first
            // score may never rise from one row to the next.
            EXPECT_EQ(std::stoi((*it)[1]), nRows);
            const int nScore = std::stoi((*it)[3]);
            EXPECT_LE(nScore, nPrevious);
            nPrevious = nScore;
            nRows++;
        }
        EXPECT_EQ(nRows, list.m_nSize);
        // The table ends with a blank line.
        EXPECT_EQ(table.substr(table.size() - 4), "\r\n\r\n");
    }
}

TEST_F(DebugDisplayTest, ByDepthPrintsSixteenRowsOfPointsAndExtensions)
{
    CBoard board;
    board.InitHirate();
    debug_display::ShowMoveCandidatesByDepth(board);
    EXPECT_EQ(ColourOf("深さによる指し手表示   "), 0x800000u);
    std::vector<std::string> rows = {"深さによる指し手表示   [nGenPhase, nScore, nDeductPoint]\r\n"};
    for (int k = 1; k <= 16; k++) {
        // Points left fall by 20 per depth, from 160 at depth 1 to 0 at depth 9. From depth 10 the
        // extension grows by 20, reaching 140 at depth 16.
        const int nRest = k <= 9 ? 160 - 20 * (k - 1) : 0;
        const int nExt = k <= 9 ? 0 : 20 * (k - 9);
        rows.push_back("深さ：" + std::to_string(k) + "  nExtPoint : " + std::to_string(nExt) + "  残りポイント：" +
                       std::to_string(nRest) + "  指し手数:");
        rows.push_back("\r\n1:");  // every depth hands out moves, numbered from 1
    }
    ExpectInOrder(rows);
    const std::string log = Text();
    // The last move text closes its bracket and blank, and a blank line follows.
    EXPECT_EQ(log.substr(log.size() - 6), "] \r\n\r\n");
    // The move texts lose their trailing blanks.
    EXPECT_EQ(log.find(" [", log.find("深さ：1 ")), std::string::npos);
}

TEST_F(DebugDisplayTest, MovesByPhaseGroupsAndRenumbersByPhase)
{
    CBoard board;
    board.InitHirate();
    debug_display::ShowMovesByPhase(board);
    const std::string log = Text();
    // rfind at position 0 only tests that the text starts with the phase line.
    ASSERT_EQ(log.rfind("進行度：", 0), 0u);  // the phase recomputed with its log line
    const std::string head = "\r\n------------------------------------------\r\n"
                             "■フェーズ毎の指し手表示（前のフェーズで生成された手は生成されない） "
                             "[nScore, nDeductPoint]\r\nフェーズ[";
    ASSERT_NE(log.find(head), std::string::npos);
    EXPECT_EQ(ColourOf("■フェーズ毎の指し手表示"), 0x800000u);
    EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");
    // Each group starts at 1 and its numbers rise by one; phases of neighbouring groups differ.
    static const std::regex group(R"(フェーズ\[(\d\d)\] ([^\r]*))");
    int nGroups = 0;
    std::string previous;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), group); it != std::sregex_iterator(); ++it) {
        EXPECT_NE((*it)[1].str(), previous);
        previous = (*it)[1].str();
        const std::string moves = (*it)[2].str();
        static const std::regex number(R"((?:^| )(\d+):)");
        int nExpected = 1;
        for (auto m = std::sregex_iterator(moves.begin(), moves.end(), number); m != std::sregex_iterator(); ++m)
            EXPECT_EQ(std::stoi((*m)[1]), nExpected++) << moves;
        // Each group holds at least one move.
        EXPECT_GT(nExpected, 1);
        nGroups++;
    }
    EXPECT_GT(nGroups, 1);
}

TEST_F(DebugDisplayTest, EvalParamsAreFramedByDashedLines)
{
    debug_display::ShowEvalParams(g_pEngineData->m_ParamManager);
    const std::string line = "-----------------------------------------------------\r\n";
    // The file text is used because this long listing loses its first lines in the window.
    const std::string log = FileText();
    const std::string head = line + "■思考ルーチンパラメータ\r\n";
    EXPECT_EQ(log.substr(0, head.size()), head);
    EXPECT_EQ(log.substr(log.size() - line.size()), line);
    EXPECT_NE(log.find("KOMA_KOKAN_K"), std::string::npos);
}

TEST(DebugDisplayTransforms, TwiceGivesThePositionBack)
{
    const char* const positions[] = {
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2",
        "4k4/9/9/9/9/9/9/4G4/4K4 b P 1",
        "lnsgkgsnl/9/pppppppp1/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b RBp 1",
    };
    for (const char* szSfen : positions) {
        SCOPED_TRACE(szSfen);
        const CBoard start = BoardFromSfen(szSfen);
        CBoard mirrored = start;
        ASSERT_EQ(mirrored.MirrorLR(), 1);
        CBoard rotated = start;
        ASSERT_EQ(rotated.Reverse(), 1);
        // Square s goes to 38 + 17r + (8 - c) in the mirror, to 190 - 17y + x in the rotation, where the
        // piece changes owner; the hands follow their owners.
        for (int y = 1; y <= 9; y++) {
            for (int x = 1; x <= 9; x++) {
                const int s = MakePos(x, y);
                const int code = start.BoardInfo[s];
                // Row index (s - 38) / 17 and column (s - 38) % 17 from 0 to 8, with the column
                // flipped. For example, s = 38 maps to 46, and 46 maps to 38.
                const int mirror = 38 + 17 * ((s - 38) / 17) + (8 - (s - 38) % 17);
                EXPECT_EQ(mirrored.BoardInfo[mirror], code) << s;
                const int rotation = 190 - 17 * y + x;
                // Codes below SQ_EMPTY are pieces, and XOR with 0x10 changes their owner. Other
                // codes stay the same.
                EXPECT_EQ(rotated.BoardInfo[rotation], code < SQ_EMPTY ? code ^ 0x10 : code) << s;
            }
        }
        EXPECT_EQ(mirrored.m_nSide, start.m_nSide);
        EXPECT_EQ(mirrored.MochigomaPack, start.MochigomaPack);
        EXPECT_NE(rotated.m_nSide, start.m_nSide);
        // Rotating swaps the two hands.
        for (int kind = 0; kind < KIND_NUM; kind++) {
            EXPECT_EQ(rotated.m_nMochigomaNum[0][kind], start.m_nMochigomaNum[1][kind]);
            EXPECT_EQ(rotated.m_nMochigomaNum[1][kind], start.m_nMochigomaNum[0][kind]);
        }

        CBoard toggled = start;
        ASSERT_EQ(toggled.ToggleSide(), 1);
        EXPECT_NE(toggled.m_nSide, start.m_nSide);

        // Each transform is applied a second time. All three must then give back the starting
        // SFEN, hash and side to move.
        ASSERT_EQ(mirrored.MirrorLR(), 1);
        ASSERT_EQ(rotated.Reverse(), 1);
        ASSERT_EQ(toggled.ToggleSide(), 1);
        for (const CBoard* pBack : {&mirrored, &rotated, &toggled}) {
            EXPECT_EQ(pBack->GetSFENString(1), start.GetSFENString(1));
            EXPECT_EQ(pBack->m_nHash, start.m_nHash);
            EXPECT_EQ(pBack->m_nSide, start.m_nSide);
        }
    }
}

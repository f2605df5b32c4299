// Strategy recognition: the records of the strategy file and their malformed variants, the matching of
// a move against a pattern, and the shipped "Data/Strategy.dat" on real opening lines.
#include "opening/strategy.h"

#include "../eval/data_file_test_util.h"
#include "platform/codepage.h"
#include "shared/utility.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Colour that ColourOf is expected to report for the log lines written as errors; cases compare it
// against the colour of one chosen line.
constexpr COLORREF RED = 0x000080;

// One record: name (omitted when empty), type, further tag lines, and one diagram per cell map.
std::string StrategyRecord(const std::string& name, const std::string& type, const std::string& tags,
                           const std::vector<std::map<int, std::string>>& diagrams)
{
    std::string text = "<STRATEGY>\n";
    // An empty name leaves the NAME line out, which is how the no-name case below is produced.
    if (!name.empty())
        text += "<NAME>" + name + "\n";
    // Tags are appended as given, so callers pass whole tag lines with their own newlines, or an
    // empty string for none.
    text += "<TYPE>" + type + "\n" + tags;
    // Each map yields its own FORM block, so several maps give one record drawn over several
    // diagrams whose conditions add up in a single list.
    for (const auto& cells : diagrams)
        text += "<FORM>\n" + DataDiagram(cells) + "</FORM>\n";
    return text + "</STRATEGY>\n";
}

std::string GoodRecord(const std::string& name)
{
    // Smallest record that loads: a SENKEI with one marked rook on 68, the mark a strategy needs;
    // it pads the malformed cases and fills the record-count files.
    return StrategyRecord(name, "SENKEI", "", {{{68, "*飛"}}});
}

std::unique_ptr<CStrategyManager> LoadText(const CTempDir& dir, const std::string& text)
{
    // The manager reads the file in its constructor, so the returned object already holds the
    // records and any load error.
    return std::make_unique<CStrategyManager>(dir.Write("Strategy.dat", text));
}

CSST CsaMove(const CBoard& board, const std::string& text)
{
    // A CSA text that fails to parse fails the test through EXPECT but the move is still returned,
    // so the case runs on.
    CSST sst;
    EXPECT_EQ(1, sst.SetFromCSA(text, board, nullptr)) << text;
    return sst;
}

std::uint16_t Cond(int pos, int code, bool bMark, bool bPiece)
{
    // Packs a condition word: the square in the high byte, the piece code below it, and the mark
    // and piece flags ORed in; the tests compare whole words.
    return static_cast<std::uint16_t>(pos << 8 | code | (bMark ? STRATEGY_COND_MARK : 0) |
                                      (bPiece ? STRATEGY_COND_PIECE : 0));
}

}  // namespace

// Cells become conditions in drawing order: as drawn in list 0, mirrored with the owner exchanged in
// list 1; the free-square cell carries kind 0 and no piece bit; 龍 reads as a promoted rook, 金 unpromoted.
TEST(StrategyLoad, CellsBecomeConditions)
{
    CColourLog log;
    CTempDir dir;
    // A leading v gives 1 as the first MakeKomaCode argument, a space or * gives 0; * also sets
    // the mark flag, and a full-width space cell sets no piece flag.
    const auto mgr = LoadText(dir, StrategyRecord("X", "SENKEI", "",
                                                  {{{22, "v龍"}, {12, "v金"}, {44, "v　"}, {55, " 　"}, {68, "*飛"}},
                                                   {{88, " 王"}, {58, " と"}}}));
    ASSERT_EQ(1, mgr->GetStrategyNum());
    const CStrategy& s = mgr->GetStrategy(0);
    // Five cells in the first diagram and two in the second give seven conditions; the order puts
    // 22 before 12 and 88 before 58, so cells are taken row by row and within a row from the
    // higher file down, not in the map's key order.
    ASSERT_EQ(7, s.m_nCondNum);
    const std::uint16_t expected[7] = {
        Cond(MakePos(2, 2), MakeKomaCode(1, 1, KIND_HI), false, true),
        Cond(MakePos(1, 2), MakeKomaCode(1, 0, KIND_KIN), false, true),
        Cond(MakePos(4, 4), MakeKomaCode(1, 0, 0), false, false),
        Cond(MakePos(5, 5), MakeKomaCode(0, 0, 0), false, false),
        Cond(MakePos(6, 8), MakeKomaCode(0, 0, KIND_HI), true, true),
        Cond(MakePos(8, 8), MakeKomaCode(0, 0, KIND_OU), false, true),
        Cond(MakePos(5, 8), MakeKomaCode(0, 1, KIND_FU), false, true),
    };
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(expected[i], s.m_nCondition[0][i]) << i;
        // The second list reflects each square to BOARD_SIZE - 1 - pos and keeps the low byte with
        // only the owner bit flipped.
        const int pos = StrategyCondPos(expected[i]);
        EXPECT_EQ(static_cast<std::uint16_t>((BOARD_SIZE - 1 - pos) << 8 | ((expected[i] & 0xFF) ^ STRATEGY_COND_OWNER)),
                  s.m_nCondition[1][i])
            << i;
    }
    // Type 1, turn 9 and limit 0 are the values TagValues expects for SENKEI with no TURN or
    // MAX_NUM tag.
    EXPECT_TRUE(log.Contains("戦型判定: X Type:1 手番:9 判定駒数:7 最大手数:0\r\n"));
    EXPECT_TRUE(log.Contains("登録戦型判定数:1\r\n"));
}

TEST(StrategyLoad, TagValues)
{
    struct Case {
        const char* type;
        const char* tags;
        int nType, nTurn, nMaxNum, nCond, nLastSrc0, nLastSrc1;
        const char* logLine;
    };
    // The second list holds the reflection BOARD_SIZE - 1 - p28, as the conditions do.
    const int p28 = MakePos(2, 8);
    // A lowercase form gives type 1 like SENKEI; without TURN the turn is 9, TURN SENTE gives 0
    // and lowercase sente 1; MAX_NUM keeps the leading 15 of 15x and an empty value gives 0;
    // spaces around 28 are accepted, while 2 and 0x give no square.
    const Case cases[] = {
        {"SENKEI", "", 1, 9, 0, 0, 0, 0, ""},
        {"form", "", 1, 9, 0, 0, 0, 0, ""},
        {"SENKEI", "<TURN>SENTE\n<MAX_NUM>15x\n", 1, 0, 15, 0, 0, 0, ""},
        {"SENKEI", "<TURN>sente\n<MAX_NUM>\n", 1, 1, 0, 0, 0, 0, ""},
        {"SENKEI", "<LAST_SRC_POS> 28 \n<COND>角交換あり\n", 1, 9, 0, 1, p28, BOARD_SIZE - 1 - p28, ""},
        {"SENKEI", "<LAST_SRC_POS>2\n<COND>なし\n", 1, 9, 0, 0, 0, 0, ""},
        {"SENKEI", "<LAST_SRC_POS>0x\n", 1, 9, 0, 0, 0, 0, "<LAST_SRC_POS>が盤上の位置ではありません [0x]"},
    };
    for (const Case& c : cases) {
        CColourLog log;
        CTempDir dir;
        const auto mgr = LoadText(dir, StrategyRecord("X", c.type, c.tags, {{{68, "*飛"}}}));
        ASSERT_EQ(1, mgr->GetStrategyNum()) << c.tags;
        const CStrategy& s = mgr->GetStrategy(0);
        EXPECT_EQ(c.nType, s.m_nType) << c.tags;
        EXPECT_EQ(c.nTurn, s.m_nTurn) << c.tags;
        EXPECT_EQ(c.nMaxNum, s.m_nMaxNum) << c.tags;
        EXPECT_EQ(c.nCond, s.m_nCond) << c.tags;
        EXPECT_EQ(c.nLastSrc0, s.m_nLastSrcPos[0]) << c.tags;
        EXPECT_EQ(c.nLastSrc1, s.m_nLastSrcPos[1]) << c.tags;
        // Only rows with a log line have its colour checked; the others check the fields alone.
        if (*c.logLine) {
            EXPECT_EQ(static_cast<long long>(RED), log.ColourOf(c.logLine)) << c.tags;
        }
    }
}

// Malformed records: each is refused with its error line and no crash; the record before it stays and
// the rest of the file is not read. Forty conditions are the most a record may hold.
TEST(StrategyLoad, MalformedRecordsStopTheFile)
{
    // The first forty squares of ranks 1 to 5, taken file by file, go to cells40; the squares
    // after them go to cells41, which then also receives all of cells40, so it holds more than
    // forty.
    std::map<int, std::string> cells40, cells41;
    for (int rank = 1; rank <= 5; rank++)
        for (int file = 1; file <= 9; file++)
            if (cells41.size() < 41)
                (cells40.size() < 40 ? cells40 : cells41)[file * 10 + rank] = " 歩";
    cells41.insert(cells40.begin(), cells40.end());
    // Square 11 in both maps becomes a marked lance, giving each record the last-move mark a
    // SENKEI needs.
    cells40[11] = cells41[11] = "*香";
    std::string shortRow = StrategyRecord("X", "SENKEI", "", {{{68, "*飛"}}});
    // Finds the third line ending in a bar and erases that bar, leaving that row one column short.
    const std::size_t row3 = shortRow.find("|\n", shortRow.find("|\n", shortRow.find("|\n") + 2) + 2);
    shortRow.erase(row3, 1);
    shortRow.insert(shortRow.find("</FORM>"), "+---------------------------+\n");
    std::string noBlankRow = StrategyRecord("X", "SENKEI", "", {{{68, "*飛"}}});
    // Replaces the first bar that starts a line with a space, so that row begins with a blank.
    noBlankRow.replace(noBlankRow.find("\n|") + 1, 1, " ");
    // A FORM that is never closed, followed by eighty bar lines, so the diagram goes on with no
    // closing line.
    std::string unclosed = "<STRATEGY>\n<NAME>X\n<FORM>\n";
    for (int i = 0; i < 80; i++)
        unclosed += "|-----------------------------|\n";

    struct Case {
        const char* label;
        std::string record;
        int nLoaded;
        const char* logLine;
        long long colour;
    };
    // nLoaded is 3 when the middle record loads and 1 when it stops the file after A; colour 0
    // expects the line but not in RED. The too-long line is 2048 characters before its newline:
    // six for <NAME> and 2042 x.
    const Case cases[] = {
        {"forty conditions", StrategyRecord("X", "SENKEI", "", {cells40}), 3, "判定駒数:40", 0},
        {"forty-one conditions", StrategyRecord("X", "SENKEI", "", {cells41}), 1,
         "CStrategy::Load()  判定するマスが40を超えています [X]\r\n", RED},
        {"forty-one over two diagrams", StrategyRecord("X", "SENKEI", "", {cells40, {{55, " 金"}}}), 1,
         "判定するマスが40を超えています", RED},
        {"row skipped as blank-led", noBlankRow, 1, "CStrategy::Load()  不正な内容1 [X] [", 0},
        {"row one column short", shortRow, 1, "CStrategy::Load()  不正な内容2 [X] [", 0},
        {"unknown piece text", StrategyRecord("X", "SENKEI", "", {{{68, "*飛"}, {59, " 玉"}}}), 1,
         "CStrategy::Load() x:4 y:8 [ 玉 ・ ・ ・ ・|+", 0},
        {"half-width piece text", StrategyRecord("X", "SENKEI", "", {{{68, "*飛"}, {91, " 12"}}}), 1,
         "CStrategy::Load() x:0 y:0 [ 12 ・", 0},
        {"no name", StrategyRecord("", "SENKEI", "", {{{68, "*飛"}}}), 1, "CStrategy::Load()  <NAME>がありません。\r\n", RED},
        {"strategy without its mark", StrategyRecord("X", "SENKEI", "", {{{68, " 飛"}}}), 1,
         "CStrategy::Load()  戦型なのに最終手のマークがない (X)\r\n", RED},
        {"castle with a mark", StrategyRecord("X", "FORM", "", {{{68, "*飛"}}}), 1,
         "CStrategy::Load()  囲いなのに最終手のマークがある (X)\r\n", RED},
        {"record closed inside its diagram", "<STRATEGY>\n<NAME>X\n<FORM>\n" + DataDiagram({}) + "</STRATEGY>\n", 1,
         "CStrategy::Load()  </FORM>がありません [X]\r\n", RED},
        {"diagram without its closing line", unclosed, 1, "CStrategy::Load()  図が長すぎます [X]\r\n", RED},
        {"line too long", "<NAME>" + std::string(2042, 'x') + "\n", 1, "CStrategy::Load()  行が長すぎます (", RED},
    };
    for (const Case& c : cases) {
        CColourLog log;
        CTempDir dir;
        // Each case sits between two good records, so the count shows both that A was kept and
        // whether reading went on to B.
        const auto mgr = LoadText(dir, GoodRecord("A") + c.record + GoodRecord("B"));
        EXPECT_EQ(c.nLoaded, mgr->GetStrategyNum()) << c.label;
        // A load error must be reported exactly when the file stopped before B.
        EXPECT_EQ(c.nLoaded < 3, !mgr->GetLoadError().empty()) << c.label;
        EXPECT_EQ("A", mgr->GetStrategy(0).m_strStrategyName) << c.label;
        EXPECT_EQ(c.colour, log.ColourOf(c.logLine)) << c.label << "\n" << log.Text();
    }
}

TEST(StrategyLoad, FileLevelOutcomes)
{
    // The loop puts 139 records in n139 and two more in n141, then n141 gets the 139 prepended,
    // giving 141; 139 all load with no size message, while 141 are cut to STRATEGY_MAX with one.
    std::string n139, n141;
    for (int i = 0; i < 141; i++)
        (i < 139 ? n139 : n141) += GoodRecord("S" + std::to_string(i));
    n141 = n139 + n141;
    CheckTableOutcomes(
        {
            {"missing", "", true, 0, "]が開けません\r\n", RED, "ファイルがありません"},
            {"neither UTF-8 nor CP932", "\xFF\xFF\x80", false, 0, "]の文字コードが不正です\r\n", RED, "文字コードが不正です"},
            {"empty", "", false, 0, "戦型が1件も登録されていません\r\n", 0},
            // Cut in the middle: the records before the cut are kept, and the stop is reported.
            {"file ends inside a record", GoodRecord("A") + "<STRATEGY>\n<NAME>B\n", false, 1,
             "CStrategy::Load()  </STRATEGY>がないままファイルが終わりました [B]\r\n", RED, "2件目が途中で切れているか"},
            {"139 records", n139, false, 139, "最大戦型サイズ", -1},
            {"141 records", n141, false, STRATEGY_MAX, "最大戦型サイズを超えています\r\n", RED},
        },
        "戦型判定ファイル", [](const std::string& path) {
            const CStrategyManager mgr(path);
            // Loads each table file and hands the count and load error back for CheckTableOutcomes
            // to compare with its row.
            return std::pair(mgr.GetStrategyNum(), mgr.GetLoadError());
        });
}

TEST(StrategyLoad, Cp932File)
{
    CColourLog log;
    const CStrategyManager mgr(std::string(TAVRINE_FIXTURES) + "/strategy_cp932.dat");
    // The name must compare equal to the literal below, so the CP932 text is converted as it is
    // read.
    ASSERT_EQ(1, mgr.GetStrategyNum());
    const CStrategy& s = mgr.GetStrategy(0);
    EXPECT_EQ("四間飛車", s.m_strStrategyName);
    EXPECT_EQ(STRATEGY_TYPE_SENKEI, s.m_nType);
    ASSERT_EQ(2, s.m_nCondNum);
    // A free-square cell on 77 and the marked rook on 68.
    EXPECT_EQ(Cond(MakePos(7, 7), MakeKomaCode(0, 0, 0), false, false), s.m_nCondition[0][0]);
    EXPECT_EQ(Cond(MakePos(6, 8), MakeKomaCode(0, 0, KIND_HI), true, true), s.m_nCondition[0][1]);
}

// The matching of one move against one record, on small positions.
TEST(StrategyMatch, MoveAgainstPattern)
{
    // A first-player castle of king 88, gold 78 and silver 77; the second player's form is its
    // reflection, 22, 32 and 33, which the mirrored case reaches with -3122OU.
    const auto castle = [](const std::string& tags) {
        return StrategyRecord("K", "FORM", tags, {{{88, " 王"}, {78, " 金"}, {77, " 銀"}}});
    };
    const auto rookTo68 = [](const std::string& tags, std::map<int, std::string> more) {
        // The marked rook on 68 is added to any further cells, so each case tests one more
        // condition beside the rook's arrival.
        more[68] = "*飛";
        return StrategyRecord("S", "SENKEI", tags, {more});
    };
    struct Case {
        const char* label;
        std::string record;
        const char* sfen;
        const char* move;
        int expected;
    };
    // A MAX_NUM of 10 accepts a move at sfen move number 10 and refuses it at 11; with
    // LAST_SRC_POS a drop never matches, while without it a drop does.
    const Case cases[] = {
        {"castle: the king arrives last", castle(""), "4k4/9/9/9/9/9/2S6/2G6/2K6 b - 1", "+7988OU", 1},
        {"castle: the gold arrives last", castle(""), "4k4/9/9/9/9/9/2S6/1K7/3G5 b - 1", "+6978KI", 1},
        {"castle: a piece of another kind arrives", castle(""), "4k4/9/9/9/9/9/2S6/2G6/1SK6 b - 1", "+8988GI", 0},
        {"castle: second player, mirrored", castle(""), "6k2/6g2/6s2/9/9/9/9/9/4K4 w - 1", "-3122OU", 1},
        {"castle: first player only, second moves", castle("<TURN>SENTE\n"), "6k2/6g2/6s2/9/9/9/9/9/4K4 w - 1",
         "-3122OU", 0},
        {"castle: second player only, first moves", castle("<TURN>GOTE\n"), "4k4/9/9/9/9/9/2S6/2G6/2K6 b - 1",
         "+7988OU", 0},
        {"castle: a promoted pawn is no gold", castle(""), "4k4/9/9/9/9/9/2S6/2+P6/2K6 b - 1", "+7988OU", 0},
        {"strategy: the marked piece arrives", rookTo68("", {{88, " 角"}}), "4k4/9/9/9/9/9/9/1B5R1/4K4 b - 1",
         "+2868HI", 1},
        {"strategy: an unmarked piece arrives", rookTo68("", {{88, " 角"}}), "4k4/9/9/9/9/9/2B6/3R5/4K4 b - 1",
         "+7788KA", 0},
        {"strategy: the mover does not fill a condition on its from-square", rookTo68("", {{28, " 飛"}}),
         "4k4/9/9/9/9/9/9/1B5R1/4K4 b - 1", "+2868HI", 0},
        {"strategy: a free-square condition on the from-square", rookTo68("", {{28, " 　"}}),
         "4k4/9/9/9/9/9/9/1B5R1/4K4 b - 1", "+2868HI", 0},
        {"free-square condition: the owner's king passes", rookTo68("", {{59, " 　"}}),
         "4k4/9/9/9/9/9/9/7R1/4K4 b - 1", "+2868HI", 1},
        {"free-square condition: another piece fails", rookTo68("", {{59, " 　"}}),
         "4k4/9/9/9/9/9/9/7R1/4GK3 b - 1", "+2868HI", 0},
        {"move limit: one ply before", rookTo68("<MAX_NUM>10\n", {}), "4k4/9/9/9/9/9/9/7R1/4K4 b - 10", "+2868HI", 1},
        {"move limit: reached", rookTo68("<MAX_NUM>10\n", {}), "4k4/9/9/9/9/9/9/7R1/4K4 b - 11", "+2868HI", 0},
        {"from-square: as given", rookTo68("<LAST_SRC_POS>28\n", {}), "4k4/9/9/9/9/9/9/7R1/4K4 b - 1", "+2868HI", 1},
        {"from-square: another", rookTo68("<LAST_SRC_POS>28\n", {}), "4k4/9/9/9/9/9/9/6R2/4K4 b - 1", "+3868HI", 0},
        {"from-square: a drop", rookTo68("<LAST_SRC_POS>28\n", {}), "4k4/9/9/9/9/9/9/9/4K4 b R 1", "+0068HI", 0},
        {"no from-square: a drop", rookTo68("", {}), "4k4/9/9/9/9/9/9/9/4K4 b R 1", "+0068HI", 1},
        {"bishop exchange: both hold one", rookTo68("<COND>角交換\n", {}), "4k4/9/9/9/9/9/9/7R1/4K4 b Bb 1",
         "+2868HI", 1},
        {"bishop exchange: one side only", rookTo68("<COND>角交換\n", {}), "4k4/9/9/9/9/9/9/7R1/4K4 b B 1",
         "+2868HI", 0},
        {"dragon: promoting on the move", StrategyRecord("D", "SENKEI", "", {{{22, "*龍"}}}),
         "4k4/9/9/9/9/9/9/7R1/4K4 b - 1", "+2822RY", 1},
        {"dragon: not promoting", StrategyRecord("D", "SENKEI", "", {{{22, "*龍"}}}), "4k4/9/9/9/9/9/9/7R1/4K4 b - 1",
         "+2822HI", 0},
        {"dragon: already promoted", StrategyRecord("D", "SENKEI", "", {{{22, "*龍"}}}),
         "4k4/9/9/9/7+R1/9/9/9/4K4 b - 1", "+2522RY", 1},
        {"rook: a dragon is no rook", StrategyRecord("D", "SENKEI", "", {{{22, "*飛"}}}),
         "4k4/9/9/9/7+R1/9/9/9/4K4 b - 1", "+2522RY", 0},
    };
    for (const Case& c : cases) {
        CColourLog log;
        CTempDir dir;
        const auto mgr = LoadText(dir, c.record);
        ASSERT_EQ(1, mgr->GetStrategyNum()) << c.label << "\n" << log.Text();
        CBoard b;
        ASSERT_EQ(1, b.InitSFEN(c.sfen)) << c.label;
        const CSST sst = CsaMove(b, c.move);
        EXPECT_EQ(c.expected, mgr->GetStrategy(0).IsMatch(b, &sst)) << c.label;
        // With a single record, Judge must return that record exactly when IsMatch gives 1.
        EXPECT_EQ(c.expected ? &mgr->GetStrategy(0) : nullptr, mgr->Judge(b, &sst)) << c.label;
    }
}

// No move, a pass, ply 60 and later: nothing is recognised; the label names the mover's side.
TEST(StrategyMatch, JudgeLimitsAndText)
{
    CColourLog log;
    CTempDir dir;
    const auto mgr =
        LoadText(dir, StrategyRecord("K", "FORM", "", {{{88, " 王"}, {78, " 金"}}}) + GoodRecord("四間飛車"));
    ASSERT_EQ(2, mgr->GetStrategyNum());
    CBoard b;
    // At sfen move number 60 Judge still recognises the castle; at 61 IsMatch alone still matches,
    // so the move limit is applied by Judge, not by the record.
    ASSERT_EQ(1, b.InitSFEN("4k4/9/9/9/9/9/9/2G6/2K6 b - 60"));
    const CSST king = CsaMove(b, "+7988OU");
    EXPECT_EQ(&mgr->GetStrategy(0), mgr->Judge(b, &king));
    // A null move, a copy marked SST_PASS and a cleared move each make Judge return nullptr
    // although the position matches.
    EXPECT_EQ(nullptr, mgr->Judge(b, nullptr));
    CSST pass = king;
    pass.m_nStatus = SST_PASS;
    EXPECT_EQ(nullptr, mgr->Judge(b, &pass));
    CSST none;
    none.Clear();
    EXPECT_EQ(nullptr, mgr->Judge(b, &none));
    ASSERT_EQ(1, b.InitSFEN("4k4/9/9/9/9/9/9/2G6/2K6 b - 61"));
    EXPECT_EQ(1, mgr->GetStrategy(0).IsMatch(b, &king));
    EXPECT_EQ(nullptr, mgr->Judge(b, &king));

    std::string text;
    // Here the first player is to move, giving ▲, and the FORM record is labelled 囲い.
    mgr->GetStrategy(0).GetText(text, b);
    EXPECT_EQ("▲囲い: K", text);
    ASSERT_EQ(1, b.InitSFEN("4k4/9/9/9/9/9/9/2G6/2K6 w - 1"));
    // Reusing text shows GetText replaces its content rather than appending; the second player to
    // move gives △ and the SENKEI record 戦型.
    mgr->GetStrategy(1).GetText(text, b);
    EXPECT_EQ("△戦型: 四間飛車", text);
}

// The shipped file loads whole, and names the well-known lines of the even game on the moves that make them.
TEST(StrategyShipped, RecognisesWellKnownLines)
{
    std::string source;
    ASSERT_TRUE(ReadFileBytes(std::string(TAVRINE_FIXTURES) + "/../../data-src/Strategy.dat.txt", source));
    int nRecords = 0;
    // Records are counted as each <STRATEGY> that follows a newline in the source text.
    for (std::size_t pos = source.find("\n<STRATEGY>"); pos != std::string::npos; pos = source.find("\n<STRATEGY>", pos + 1))
        nRecords++;
    CColourLog log;
    const CStrategyManager mgr;
    EXPECT_EQ(nRecords, mgr.GetStrategyNum());
    // -1 asserts that no CStrategy::Load() line was logged at all.
    EXPECT_EQ(-1, log.ColourOf("CStrategy::Load()")) << log.Text();

    struct Case {
        const char* label;
        std::vector<std::string> moves;
        std::map<int, std::string> expected;  // ply index -> label; every other move names nothing
    };
    // Ply index 0 is the first move, so even indexes carry ▲ and odd ones △ in the expected
    // labels.
    const Case cases[] = {
        {"Yagura on both sides",
         g_YaguraLine,
         {{18, "▲戦型: 矢倉"}, {19, "△戦型: 矢倉"}, {26, "▲囲い: 金矢倉"}, {27, "△囲い: 金矢倉"}}},
        {"Shikenbisha and Mino against a boat castle",
         g_ShikenbishaLine,
         {{4, "▲戦型: 四間飛車"}, {13, "△囲い: 舟囲い"}, {14, "▲囲い: 片美濃囲い"}, {16, "▲囲い: 美濃囲い"}}},
        {"Bishop exchange and the sitting silver",
         {"+7776FU", "-8384FU", "+2726FU", "-4132KI", "+8877KA", "-3334FU", "+7968GI", "-2277UM", "+6877GI",
          "-3122GI", "+3948GI", "-7162GI", "+4746FU", "-6364FU", "+4847GI", "-6263GI", "+4756GI"},
         {{8, "▲戦型: 角換わり"}, {9, "△戦型: 角換わり"}, {16, "▲戦型: 角換わり腰掛け銀"}}},
        {"Bishop exchange, then the fourth-file rook", {"+7776FU", "-3334FU", "+8822UM", "-3122GI", "+2868HI"},
         {{3, "△戦型: 角換わり"}, {4, "▲戦型: 角交換四間飛車"}}},
        {"Double Wing", {"+2726FU", "-8384FU", "+2625FU", "-8485FU", "+6978KI"}, {{3, "△戦型: 相掛かり"}}},
        {"Side Pawn",
         {"+7776FU", "-3334FU", "+2726FU", "-8384FU", "+2625FU", "-8485FU", "+6978KI", "-4132KI", "+2524FU",
          "-2324FU", "+2824HI", "-0023FU", "+2434HI"},
         {{12, "▲戦型: 横歩取り"}}},
        {"Ranging rooks of the second player",
         {"+7776FU", "-3334FU", "+2726FU", "-3435FU", "+2625FU", "-8232HI", "+6978KI", "-3234HI"},
         {{5, "△戦型: 三間飛車"}, {7, "△戦型: 石田流"}}},
    };
    for (const Case& c : cases) {
        CBoard b;
        ASSERT_EQ(1, b.InitHirate());
        std::map<int, std::string> got;
        int ply = 0;
        PlayCsaMoves(b, c.moves, [&](const CBoard& board, const CSST& sst) {
            if (const CStrategy* pStrategy = mgr.Judge(board, &sst)) {
                std::string text;
                pStrategy->GetText(text, board);
                got[ply] = text;
            }
            // ply advances after every move, recognised or not, so each label is keyed by its
            // move's index.
            ply++;
        });
        // Comparing whole maps also fails on any move that names a strategy not listed.
        EXPECT_EQ(c.expected, got) << c.label;
    }
}

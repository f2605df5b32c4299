// Formation choice and the formation term: the pick at the start of an even game, the scored choice later
// with its logged rows, the step to the following formation, and CBoard::EvalForm.
#include "eval/form.h"

#include "data_file_test_util.h"
#include "platform/textwidth.h"
#include "shared/utility.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

namespace {

// One formation of a test file, a row of the cases. Weights are cells of the king's grid (88 is 8八) in
// the file's notation.
struct FormRow {
    std::string name{};
    std::string group = "矢倉";
    std::string bigGroup = "居飛車";
    std::string next{};
    bool bStart = false;
    int base = 0, ou = 0, hisha = 0, aite = 0;
    std::map<int, std::string> king = {{88, "*10"}};
};

std::unique_ptr<CFormTable> MakeTable(const CTempDir& dir, const std::vector<FormRow>& rows)
{
    std::ostringstream text;
    for (const FormRow& f : rows) {
        text << "<FORM>\n<NAME>" << f.name << "\n<GROUP>" << f.group << "\n<BIG_GROUP>" << f.bigGroup << "\n<NEXT>"
             << f.next << "\n<START_FORM>" << (f.bStart ? "YES" : "NO") << "\n<BASE_POINT>" << f.base
             << "\n<OU_POS>" << f.ou << "\n<HISHA_POS>" << f.hisha << "\n<AITE_HISHA_POS>" << f.aite << "\n<K_王>\n"
             << DataDiagram(f.king) << "</K_王>\n</FORM>\n";
    }
    auto table = std::make_unique<CFormTable>(dir.Write("Form.dat", text.str()));
    EXPECT_EQ(static_cast<int>(rows.size()), table->GetFormNum());
    return table;
}

// A position from its SFEN text, in the opening phase.
CBoard Sfen(const std::string& sfen)
{
    CBoard board{};
    EXPECT_EQ(1, board.InitSFEN(sfen)) << sfen;
    board.m_nPhase = 0;
    return board;
}

// The even game after CSA moves.
CBoard EvenAfter(const std::vector<std::string>& moves)
{
    CBoard board{};
    EXPECT_EQ(1, board.InitHirate());
    PlayCsaMoves(board, moves, [](const CBoard&, const CSST&) {});
    return board;
}

std::string NameOf(const CForm* pForm)
{
    return pForm != nullptr ? pForm->GetName() : "(none)";
}

// The numbers of a formation's logged row: SCORE FORM BASE KING ROOK OPP MATCH.
std::vector<int> RowOf(const CColourLog& log, const std::string& name)
{
    const std::string text = log.Text();
    const std::size_t pos = text.find(PadLeft(name, 13) + " ");
    if (pos == std::string::npos)
        return {};
    const std::size_t start = pos + PadLeft(name, 13).size();
    std::istringstream row(text.substr(start, text.find("\r\n", start) - start));
    std::vector<int> values;
    for (int v; row >> v;)
        values.push_back(v);
    return values;
}

const char* const CLOSING = "------------------------\r\n";

// King 7八 and rook 2八 for the first player, king 5一 and rook 3二 for the second.
const char* const ROOKS_SFEN = "4k4/6r2/9/9/9/9/9/2K4R1/9 b - 1";
// The same position turned round with the colours swapped.
const char* const ROOKS_SFEN_TURNED = "9/1r4k2/9/9/9/9/9/2R6/4K4 w - 1";
// Kings only, on 5九 and 5一, the rooks in hand.
const char* const KINGS_SFEN = "4k4/9/9/9/9/9/9/9/4K4 b 2R 1";

}  // namespace

// No king of the side on the board gives no formation; an empty table too, without a choice line.
TEST(SelectForm, NoKingOrNoFormation)
{
    CColourLog log;
    CTempDir dir;
    const auto table = MakeTable(dir, {{.name = "矢倉", .bStart = true}});
    const CBoard noSenteKing = Sfen("4k4/9/9/9/9/9/9/9/9 b R 1");
    EXPECT_EQ(nullptr, SelectForm(*table, noSenteKing, 0, "全戦型"));
    EXPECT_TRUE(log.Contains("戦型選択  [先手] 指定戦型：全戦型  ------------------\r\n"
                             "        NAME   SCORE FORM  BASE 王位置 飛車 相手飛 MATCH\r\n玉がない\r\n\r\n"))
        << log.Text();

    const CFormTable empty(dir.Path("none.dat"));
    const CBoard even = EvenAfter({});
    EXPECT_EQ(nullptr, SelectForm(empty, even, 0, "全戦型"));
    EXPECT_EQ(0, log.Count("選択戦型："));
}

// At the start of an even game (ply 0 or 1): a random start formation of all or of the requested big
// group, one generator step; the first start formation of a requested group; none, without a step, when
// nothing qualifies.
TEST(SelectForm, EvenGameStart)
{
    CTempDir dir;
    const auto table = MakeTable(dir, {
                                          {.name = "PRE矢倉", .bStart = true},
                                          {.name = "PRE船囲い", .group = "船囲い", .bStart = true},
                                          {.name = "PRE美濃囲い", .group = "美濃囲い", .bigGroup = "振り飛車", .bStart = true},
                                          {.name = "矢倉", .bStart = false},
                                          {.name = "PRE穴熊", .group = "穴熊", .bigGroup = "振り飛車"},
                                          {.name = "美濃囲い", .group = "美濃囲い", .bigGroup = "振り飛車", .bStart = true},
                                      });
    struct Case {
        const char* request;
        std::vector<std::string> allowed;  // empty: none
        bool bStep;
    };
    const Case cases[] = {
        {"全戦型", {"PRE矢倉", "PRE船囲い", "PRE美濃囲い", "美濃囲い"}, true},
        {"居飛車", {"PRE矢倉", "PRE船囲い"}, true},
        {"振り飛車", {"PRE美濃囲い", "美濃囲い"}, true},
        {"矢倉", {"PRE矢倉"}, false},
        {"美濃囲い", {"PRE美濃囲い"}, false},
    };
    const CBoard positions[] = {EvenAfter({}), EvenAfter({"+7776FU"})};
    for (const Case& c : cases) {
        for (int ply = 0; ply < 2; ply++) {
            std::set<std::string> seen;
            for (std::int32_t seed = 0; seed < 40; seed++) {
                CColourLog log;
                g_nRandSeed = seed;
                const std::string name = NameOf(SelectForm(*table, positions[ply], ply, c.request));
                seen.insert(name);
                EXPECT_EQ(c.bStep ? static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * 1103515245u + 12345u)
                                  : seed,
                          g_nRandSeed.load())
                    << c.request;
                EXPECT_TRUE(log.Contains("選択戦型：" + name + "\r\n" + CLOSING)) << c.request << log.Text();
            }
            EXPECT_EQ(std::set<std::string>(c.allowed.begin(), c.allowed.end()), seen) << c.request << " ply " << ply;
        }
    }
    // Seed 1 steps to 16838; 16838 % 4 = 2: the third start formation.
    g_nRandSeed = 1;
    EXPECT_EQ("PRE美濃囲い", NameOf(SelectForm(*table, positions[0], 0, "全戦型")));

    // A group without a start formation, and a big group without one (here: a table of none).
    CColourLog log;
    EXPECT_EQ(nullptr, SelectForm(*table, positions[0], 0, "穴熊"));
    EXPECT_EQ(0x000080, log.ColourOf("指定された戦型が見つかりません[穴熊]\r\n"));
    EXPECT_TRUE(log.Contains("選択戦型：なし\r\n" + std::string(CLOSING)));
    CTempDir other;
    const auto noStart = MakeTable(other, {{.name = "矢倉"}});
    g_nRandSeed = 9;
    EXPECT_EQ(nullptr, SelectForm(*noStart, positions[0], 0, "居飛車"));
    EXPECT_EQ(nullptr, SelectForm(*noStart, positions[0], 0, "全戦型"));
    EXPECT_EQ(9, g_nRandSeed.load());
    EXPECT_EQ(3, log.Count("選択戦型：なし\r\n"));
}

// Later in the game every formation is scored and logged as a row; the king's file, the own rooks on the
// right-hand three files and the opponent's rooks on the right-hand five files add their weights, and the
// second player is judged in his own frame.
TEST(SelectForm, ScoredRows)
{
    CTempDir dir;
    const auto table = MakeTable(dir, {{.name = "高美濃囲い",
                                        .group = "美濃囲い",
                                        .bigGroup = "振り飛車",
                                        .base = 7,
                                        .ou = 3,
                                        .hisha = 5,
                                        .aite = 4,
                                        .king = {{78, "*30"}, {88, "*30"}}}});
    struct Case {
        const char* sfen;
        int side;
        std::vector<int> row;  // SCORE FORM BASE KING ROOK OPP MATCH
    };
    // King on 7八: 30 of 60 is FORM 100; file step -2 (-30); own rook on 2八 +50; the opponent's rook on
    // 3二 +20; a big-group request matches 200.
    const std::vector<int> rooks = {347, 100, 7, -30, 50, 20, 200};
    const Case cases[] = {
        {ROOKS_SFEN, 0, rooks},
        {ROOKS_SFEN_TURNED, 1, rooks},
        // The second player of the first position: king 5一 (no weight, step 0), own rook on 3二 is on his
        // left (-50), the first player's rook on 2八 beyond his five right-hand files (-20).
        {ROOKS_SFEN, 1, {137, 0, 7, 0, -50, -20, 200}},
        // No rook on the board: both columns show -10000 and count nothing.
        {KINGS_SFEN, 0, {207, 0, 7, 0, -10000, -10000, 200}},
        // The opponent's rook on 5二 is on the first player's right-hand five files, on 6二 it is not.
        {"4k4/4r4/9/9/9/9/9/9/4K4 b R 1", 0, {227, 0, 7, 0, -10000, 20, 200}},
        {"4k4/3r5/9/9/9/9/9/9/4K4 b R 1", 0, {187, 0, 7, 0, -10000, -20, 200}},
    };
    for (const Case& c : cases) {
        CColourLog log;
        SelectForm(*table, Sfen(c.sfen), c.side, "振り飛車");
        EXPECT_EQ(c.row, RowOf(log, "高美濃囲い")) << c.sfen << " " << c.side << "\n" << log.Text();
    }
    CColourLog log;
    EXPECT_EQ("高美濃囲い", NameOf(SelectForm(*table, Sfen(ROOKS_SFEN), 0, "振り飛車")));
    EXPECT_TRUE(log.Contains("   高美濃囲い   347   100     7   -30    50    20   200\r\n")) << log.Text();
}

// The MATCH column: the formation's name, its group, its big group (full weight for a big-group request),
// the big group that a castle request belongs to, or nothing.
TEST(SelectForm, MatchColumn)
{
    CTempDir dir;
    const auto table = MakeTable(dir, {{.name = "高美濃囲い", .group = "美濃囲い", .bigGroup = "振り飛車"}});
    const struct {
        const char* request;
        int match;
    } cases[] = {
        {"高美濃囲い", 200}, {"美濃囲い", 180}, {"振り飛車", 200}, {"穴熊", 100}, {"銀冠", 100},
        {"居飛車", 0},       {"矢倉", 0},       {"船囲い", 0},     {"居飛車穴熊", 0}, {"左美濃", 0}, {"全戦型", 0},
    };
    for (const auto& c : cases) {
        CColourLog log;
        SelectForm(*table, Sfen(KINGS_SFEN), 0, c.request);
        const std::vector<int> row = RowOf(log, "高美濃囲い");
        ASSERT_EQ(7u, row.size()) << c.request;
        EXPECT_EQ(c.match, row[6]) << c.request;
    }
}

// A formation is chosen only when FORM exceeds 50 and SCORE exceeds 80 and beats every earlier SCORE.
TEST(SelectForm, Thresholds)
{
    // Kings only, the first player's on 5九: FORM = (W * 256 / total) * 200 / 256, no MATCH for "全戦型".
    const FormRow formFifty{.name = "fifty", .base = 500, .king = {{59, "*10"}, {11, "*30"}}};    // FORM 50
    const FormRow scoreEighty{.name = "eighty", .base = 29, .king = {{59, "*33"}, {11, "*95"}}};  // 51 + 29
    const FormRow best{.name = "best", .base = 30, .king = {{59, "*33"}, {11, "*95"}}};           // 51 + 30
    const FormRow tie{.name = "tie", .base = 30, .king = {{59, "*33"}, {11, "*95"}}};
    const FormRow lower{.name = "lower", .base = 20, .king = {{59, "*33"}, {11, "*95"}}};
    const struct {
        const char* label;
        std::vector<FormRow> forms;
        const char* expected;
    } cases[] = {
        {"FORM 50 never, SCORE 80 never", {formFifty, scoreEighty}, "(none)"},
        {"the first of two equal bests", {lower, formFifty, best, tie, scoreEighty}, "best"},
    };
    for (const auto& c : cases) {
        CColourLog log;
        CTempDir dir;
        const auto table = MakeTable(dir, c.forms);
        EXPECT_EQ(c.expected, NameOf(SelectForm(*table, EvenAfter({"+7776FU", "-3334FU"}), 0, "全戦型"))) << c.label;
        EXPECT_EQ((std::vector<int>{550, 50, 500, 0, 0, 0, 0}), RowOf(log, "fifty")) << c.label;
    }
}

// A chosen formation that is built gives way to its NEXT formation, one step only; not in the end phase.
TEST(SelectForm, CompletedFormationStepsToNext)
{
    // Every formation is complete with the king on 5九.
    const FormRow built{.name = "built", .next = "second", .king = {{59, "*10"}}};
    const FormRow second{.name = "second", .next = "third", .king = {{59, "*10"}}};
    const FormRow third{.name = "third", .king = {{59, "*10"}}};
    const FormRow last{.name = "built", .king = {{59, "*10"}}};
    const FormRow lost{.name = "built", .next = "missing", .king = {{59, "*10"}}};
    const struct {
        const char* label;
        std::vector<FormRow> forms;
        int phase;
        const char* expected;
        bool bComplete;
    } cases[] = {
        {"one step to the next formation", {built, second, third}, 0, "second", true},
        {"middle game", {built, second, third}, 2, "second", true},
        {"end phase keeps the choice", {built, second, third}, 1, "built", false},
        {"no NEXT keeps the built formation", {last, second}, 0, "built", true},
        {"NEXT not in the table", {lost, second}, 0, "(none)", true},
    };
    for (const auto& c : cases) {
        CColourLog log;
        CTempDir dir;
        const auto table = MakeTable(dir, c.forms);
        CBoard board = Sfen(KINGS_SFEN);
        board.m_nPhase = static_cast<std::uint8_t>(c.phase);
        EXPECT_EQ(c.expected, NameOf(SelectForm(*table, board, 0, "全戦型"))) << c.label;
        EXPECT_EQ(c.bComplete ? 1 : 0, log.Count("[built]先手の囲い終了\r\n")) << c.label;
        EXPECT_EQ(0, log.Count("[second]先手の囲い終了")) << c.label;
        EXPECT_EQ(1, log.Count(CLOSING)) << c.label;
    }
    // The start pick is stepped on in the same way.
    CColourLog log;
    CTempDir dir;
    const auto table = MakeTable(dir, {{.name = "start", .next = "second", .bStart = true, .king = {{59, "*10"}}}, second});
    EXPECT_EQ("second", NameOf(SelectForm(*table, EvenAfter({}), 0, "全戦型")));
    EXPECT_TRUE(log.Contains("[start]先手の囲い終了\r\n"));
}

// The formation term: match score, king file (clamped to two steps either way, times OU_POS * 6), and the
// best rook of the side (HISHA_POS * 16 on its right-hand three files, minus that elsewhere), which counts
// only above -1000.
TEST(EvalForm, Terms)
{
    CTempDir dir;
    auto formWith = [](int hisha) {
        return FormRow{.name = "f" + std::to_string(hisha), .ou = 3, .hisha = hisha, .king = {{88, "*20"}, {28, "*20"}}};
    };
    const auto table = MakeTable(dir, {formWith(5), formWith(-63), formWith(-62)});
    const CForm* pForm = table->Find("f5");
    const CForm unscored;
    struct Case {
        const char* label;
        const char* sfen;
        int side;
        const CForm* pForm;
        int expected;
    };
    const Case cases[] = {
        {"king on 8八: 128, step -3 clamped to -2", "4k4/9/9/9/9/9/9/1K7/9 b R 1", 0, pForm, 128 - 36},
        {"king on 2八, rook on 1九", "4k4/9/9/9/9/9/9/7K1/8R b - 1", 0, pForm, 128 + 36 + 80},
        {"king on 5九, rook on 8八", "4k4/9/9/9/9/9/9/1R7/4K4 b - 1", 0, pForm, -80},
        {"two rooks: the better one", "4k4/9/9/9/9/9/9/1R7/4K3R b - 1", 0, pForm, 80},
        {"a dragon counts as a rook", "4k4/9/9/9/9/9/9/9/4K3+R b - 1", 0, pForm, 80},
        {"a rook on file 3 is on the right", "4k4/9/9/9/9/9/9/9/4K1R2 b - 1", 0, pForm, 80},
        {"a rook on file 4 is not on the right", "4k4/9/9/9/9/9/9/9/4KR3 b - 1", 0, pForm, -80},
        {"the opponent's rook is not his", "4k4/9/9/9/9/9/9/9/4K3r b - 1", 0, pForm, 0},
        {"second player: king on 2二", "9/7k1/9/9/9/9/9/9/4K4 w r 1", 1, pForm, 128 - 36},
        {"second player: rook on 9一", "r8/1k7/9/9/9/9/9/9/4K4 w - 1", 1, pForm, 128 + 36 + 80},
        {"-1008 is no guide", "4k4/9/9/9/9/9/9/9/4K3R b - 1", 0, table->Find("f-63"), 0},
        {"-992 counts", "4k4/9/9/9/9/9/9/9/4K3R b - 1", 0, table->Find("f-62"), -992},
        {"no formation", "4k4/9/9/9/9/9/9/1K7/9 b R 1", 0, nullptr, 0},
        // A record without any marked cell is never divided by: its match part is 0.
        {"a formation without a scoring total", "4k4/9/9/9/9/9/9/1K7/9 b R 1", 0, &unscored, 0},
    };
    for (const Case& c : cases) {
        const CBoard board = Sfen(c.sfen);
        EXPECT_EQ(c.expected, board.EvalForm(c.side, c.pForm)) << c.label;
    }
}

// The shipped formations along real opening lines: from the fourth ply on the choice for a requested
// castle stays in its group and ends on the castle itself once it is built.
TEST(SelectFormShipped, RealLines)
{
    CColourLog log;
    const CFormTable table;
    ASSERT_GT(table.GetFormNum(), 0);
    const struct {
        const char* label;
        const std::vector<std::string>& moves;
        int side;
        const char* request;
        const char* group;
        const char* last;
    } cases[] = {
        {"Yagura, first player", g_YaguraLine, 0, "矢倉", "矢倉", "矢倉"},
        {"Yagura, second player", g_YaguraLine, 1, "矢倉", "矢倉", "矢倉"},
        {"Shikenbisha and Mino", g_ShikenbishaLine, 0, "美濃囲い", "美濃囲い", nullptr},
    };
    for (const auto& c : cases) {
        CBoard board{};
        ASSERT_EQ(1, board.InitHirate());
        const CForm* pForm = nullptr;
        PlayCsaMoves(board, c.moves, [&](const CBoard& b, const CSST&) {
            if (b.m_nTesu < 4)
                return;
            pForm = SelectForm(table, b, c.side, c.request);
            ASSERT_NE(nullptr, pForm) << c.label << " ply " << b.m_nTesu;
            EXPECT_EQ(c.group, pForm->GetGroup()) << c.label << " ply " << b.m_nTesu;
        });
        pForm = SelectForm(table, board, c.side, c.request);
        ASSERT_NE(nullptr, pForm) << c.label;
        if (c.last != nullptr) {
            EXPECT_EQ(c.last, pForm->GetName()) << c.label;
        }
    }
}

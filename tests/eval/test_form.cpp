// Formations: the records of the formation file, its malformed variants, the fixed name tables, the
// match score, the random pick at the even-game start and the shipped "Data/Form.dat".
#include "eval/form.h"

#include "data_file_test_util.h"
#include "platform/codepage.h"
#include "shared/utility.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr COLORREF RED = 0x000080;

// One record: the name (omitted when empty), further tag lines, and grids by kind name.
std::string FormRecord(const std::string& name, const std::string& tags,
                       const std::vector<std::pair<std::string, std::string>>& grids)
{
    std::string text = "<FORM>\n";
    if (!name.empty())
        text += "<NAME>" + name + "\n";
    text += tags;
    for (const auto& [kind, grid] : grids)
        text += "<K_" + kind + ">\n" + grid + "</K_" + kind + ">\n";
    return text + "</FORM>\n";
}

// A minimal good record: the king weighted on 5九.
std::string GoodRecord(const std::string& name)
{
    return FormRecord(name, "<GROUP>矢倉\n<BIG_GROUP>居飛車\n", {{"王", DataDiagram({{59, "*10"}})}});
}

std::unique_ptr<CFormTable> LoadText(const CTempDir& dir, const std::string& text)
{
    return std::make_unique<CFormTable>(dir.Write("Form.dat", text));
}

std::string ShippedSource(const std::string& name)
{
    std::string bytes;
    ReadFileBytes(std::string(TAVRINE_FIXTURES) + "/../../data-src/" + name, bytes);
    return bytes;
}

}  // namespace

// The fields of one record: marked and unmarked weights, their mirror for the second player, the total
// of the marked cells only, the tags and the IDs from the fixed tables.
TEST(FormLoad, RecordFieldsWeightsAndMirror)
{
    CColourLog log;
    CTempDir dir;
    const std::string tags =
        "<GROUP>  美濃囲い  \n<BIG_GROUP>振り飛車\n<NEXT>高美濃囲い\n<START_FORM>YES\n<BASE_POINT>  -7x\n"
        "<OU_POS>3\n<HISHA_POS>-5\n<AITE_HISHA_POS>+4\n<OU_END_POS>28\n<UNKNOWN_TAG>9\n";
    const auto table = LoadText(
        dir, "# comment\n\n" + FormRecord("美濃囲い", tags,
                                          {{"王", DataDiagram({{88, "*20"}, {78, " 12"}, {68, "-12"}, {58, " -5"}})},
                                           {"金", DataDiagram({{49, "*15"}, {58, " 05"}, {11, "*-3"}, {39, "*00"}})}}));
    ASSERT_EQ(1, table->GetFormNum());
    const CForm& f = table->GetForm(0);
    EXPECT_EQ("美濃囲い", f.GetName());
    EXPECT_EQ(3, f.GetFormID());
    EXPECT_EQ("美濃囲い", f.GetGroup());
    EXPECT_EQ(1, f.GetGroupID());
    EXPECT_EQ(1, f.GetBigGroupID());
    EXPECT_EQ("高美濃囲い", f.GetNext());
    EXPECT_EQ(1, f.GetStartForm());
    EXPECT_EQ(1, table->GetStartFormNum());
    EXPECT_EQ(-7, f.GetBasePoint());
    EXPECT_EQ(3, f.GetOuPos());
    EXPECT_EQ(-5, f.GetHishaPos());
    EXPECT_EQ(4, f.GetAiteHishaPos());
    EXPECT_EQ(MakePos(2, 8), f.GetOuEndPos());
    EXPECT_EQ(35, f.GetTotalWeight());

    struct Cell {
        int kind, file, rank, weight;
    };
    const Cell cells[] = {
        {KIND_OU, 8, 8, 20}, {KIND_OU, 7, 8, 12}, {KIND_OU, 6, 8, -12}, {KIND_OU, 5, 8, -5},
        {KIND_OU, 5, 9, 0},  {KIND_KIN, 4, 9, 15}, {KIND_KIN, 5, 8, 5},  {KIND_KIN, 1, 1, -103},
        {KIND_KIN, 3, 9, 0},  {KIND_GIN, 8, 8, 0},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(c.weight, f.GetWeight(0, c.kind, MakePos(c.file, c.rank))) << c.kind << " " << c.file << c.rank;
        EXPECT_EQ(c.weight, f.GetWeight(1, c.kind, MakePos(10 - c.file, 10 - c.rank))) << c.kind << " " << c.file << c.rank;
    }
    EXPECT_TRUE(log.Contains("戦型情報：  FormID:3 Name:美濃囲い GroupID:1 Group:美濃囲い(振り飛車) Next:高美濃囲い "
                             "TotalWeight:35 StartForm:1 BasePoint:-7\r\n"));
    EXPECT_TRUE(log.Contains("    登録戦型数:1\r\n"));
}

// Tag values read as the format says; names outside the fixed tables load with ID -1 and one line each.
TEST(FormLoad, TagValues)
{
    struct Case {
        const char* tags;
        int startForm, ouEndPos, formID, groupID, bigGroupID;
        const char* logLine;  // "" for none
    };
    const Case cases[] = {
        {"<START_FORM>yes\n", 0, -1, 1, 0, 0, ""},
        {"<START_FORM>YES\n<OU_END_POS>2\n", 1, -1, 1, 0, 0, ""},
        {"<OU_END_POS>91\n", 0, MakePos(9, 1), 1, 0, 0, ""},
        {"<OU_END_POS>0x\n", 0, -1, 1, 0, 0, "<OU_END_POS>が盤上の位置ではありません [0x]"},
        {"<GROUP>四間飛車\n", 0, -1, 1, -1, 0, "[ERR] 戦型グループ名[四間飛車]が見つからない\r\n"},
        {"<BIG_GROUP>相居飛車\n", 0, -1, 1, 0, -1, "[ERR] 居飛車・振り飛車名[相居飛車]が見つからない\r\n"},
    };
    for (const Case& c : cases) {
        CColourLog log;
        CTempDir dir;
        const std::string defaults = "<GROUP>矢倉\n<BIG_GROUP>居飛車\n";
        const auto table = LoadText(dir, FormRecord("矢倉", defaults + c.tags, {{"王", DataDiagram({{88, "*10"}})}}));
        ASSERT_EQ(1, table->GetFormNum()) << c.tags;
        const CForm& f = table->GetForm(0);
        EXPECT_EQ(c.startForm, f.GetStartForm()) << c.tags;
        EXPECT_EQ(c.ouEndPos, f.GetOuEndPos()) << c.tags;
        EXPECT_EQ(c.formID, f.GetFormID()) << c.tags;
        EXPECT_EQ(c.groupID, f.GetGroupID()) << c.tags;
        EXPECT_EQ(c.bigGroupID, f.GetBigGroupID()) << c.tags;
        if (*c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.tags;
        }
    }
    CColourLog log;
    CTempDir dir;
    const auto table = LoadText(dir, GoodRecord("独自の囲い"));
    ASSERT_EQ(1, table->GetFormNum());
    EXPECT_EQ(-1, table->GetForm(0).GetFormID());
    EXPECT_EQ(1, log.Count("[ERR] 戦型名[独自の囲い]が見つからない\r\n"));
}

// Malformed records: each is refused with its error line and no crash; the record before it stays loaded
// and the rest of the file is not read.
TEST(FormLoad, MalformedRecordsStopTheTable)
{
    const std::string grid = DataDiagram({{59, "*10"}});
    std::string noBlankRow = grid;
    noBlankRow.replace(noBlankRow.find("\n|") + 1, 1, " ");  // the first row begins with a blank: skipped
    std::string shortRow = grid;
    const std::size_t row3 = shortRow.find("|\n", shortRow.find("|\n", shortRow.find("|\n") + 2) + 2);
    shortRow.erase(row3, 1);  // the third row loses its right border; a further line keeps the length
    shortRow += "+---------------------------+\n";
    std::string unclosed = "<FORM>\n<NAME>X\n<K_王>\n";
    for (int i = 0; i < 80; i++)
        unclosed += "|-----------------------------|\n";

    struct Case {
        const char* label;
        std::string record;
        const char* logLine;
        COLORREF colour;
    };
    const Case cases[] = {
        {"unknown kind", FormRecord("X", "", {{"玉", grid}}), "CForm::Load()  [<K_玉>]:未知のタグ\r\n", 0},
        {"row skipped as blank-led", FormRecord("X", "", {{"王", noBlankRow}}), "CForm::Load()  不正な内容1 [X] [0] [", 0},
        {"row one column short", FormRecord("X", "", {{"王", shortRow}}), "CForm::Load()  不正な内容2 [X] [0] [", 0},
        {"tens not a digit", FormRecord("X", "", {{"金", DataDiagram({{91, " x2"}})}}), "] [0,0,72,x]\r\n", 0},
        {"tens inside a wide character", FormRecord("X", "", {{"金", DataDiagram({{91, "＊1"}})}}),
         "CForm::Load()  不正な内容3 [X] [3] [", 0},
        {"units not a digit", FormRecord("X", "", {{"金", DataDiagram({{91, " 1x"}})}}), "CForm::Load()  不正な内容4 [X] [3] [", 0},
        {"closing a grid never opened", "<FORM>\n<NAME>X\n</K_王>\n</FORM>\n", "CForm::Load()  不正な内容1 [X] [-1] [", 0},
        {"no name", FormRecord("", "", {{"王", grid}}), "CForm::Load()  <NAME>がありません。\r\n", RED},
        {"no marked cell", FormRecord("X", "", {{"王", DataDiagram({{59, " 10"}})}}),
         "CForm::Load()  採点するマス(*)の重みの合計が0です [X]\r\n", RED},
        {"only negative marked cells", FormRecord("X", "", {{"王", DataDiagram({{59, "*-5"}})}}),
         "CForm::Load()  採点するマス(*)の重みの合計が0です [X]\r\n", RED},
        {"grid without its closing line", unclosed, "CForm::Load()  図が長すぎます [X] [0]\r\n", RED},
        {"line too long", "#" + std::string(2047, 'x') + "\n", "CForm::Load()  行が長すぎます (", RED},
    };
    for (const Case& c : cases) {
        CColourLog log;
        CTempDir dir;
        const auto table = LoadText(dir, GoodRecord("矢倉") + c.record + GoodRecord("穴熊"));
        EXPECT_EQ(1, table->GetFormNum()) << c.label;
        EXPECT_NE(std::string::npos, table->GetLoadError().find("2件目")) << c.label;
        EXPECT_EQ("矢倉", table->GetForm(0).GetName()) << c.label;
        EXPECT_EQ(static_cast<long long>(c.colour), log.ColourOf(c.logLine)) << c.label << "\n" << log.Text();
    }
}

// A file that ends inside a record keeps the records before it and says what is missing; a line of
// exactly the limit in columns (full-width characters count two) is still read.
TEST(FormLoad, FileEndsInsideARecord)
{
    CColourLog log;
    CTempDir dir;
    std::string wide = "#";
    for (int i = 0; i < 1023; i++)
        wide += "あ";
    const auto table = LoadText(dir, wide + "\n" + GoodRecord("矢倉") + "<FORM>\n<NAME>穴熊\n<K_王>\n");
    EXPECT_EQ(1, table->GetFormNum());
    EXPECT_EQ(static_cast<long long>(RED), log.ColourOf("CForm::Load()  </FORM>がないままファイルが終わりました [穴熊]\r\n"));
}

// The table as a whole: the missing file, text that is no text, an empty file, and the limit of 20.
TEST(FormLoad, TableLevelOutcomes)
{
    std::string many;
    for (int i = 0; i < 25; i++)
        many += GoodRecord("囲い" + std::to_string(i));
    std::string nineteen;
    for (int i = 0; i < 19; i++)
        nineteen += GoodRecord("囲い" + std::to_string(i));
    CheckTableOutcomes(
        {
            {"missing", "", true, 0, "]が開けません\r\n", RED, "ファイルがありません"},
            {"neither UTF-8 nor CP932", "\xFF\xFF\x80<FORM>\n", false, 0, "]の文字コードが不正です\r\n", RED,
             "文字コードが不正です"},
            {"empty", "# nothing\n", false, 0, "戦型が1件も登録されていません\r\n", 0},
            {"25 records", many, false, 20, "最大戦型サイズを超えている可能性があります\r\n", RED},
            {"19 records", nineteen, false, 19, "最大戦型サイズ", -1},
            // Cut in the middle: the records before the cut are kept, and the stop is reported.
            {"file ends inside a record", GoodRecord("矢倉") + "<FORM>\n<NAME>穴熊\n<K_王>\n", false, 1,
             "]は2件目で読み込みを中止しました。読めた1件だけを使います\r\n", RED, "2件目が途中で切れているか"},
        },
        "戦型ファイル", [](const std::string& path) {
            const CFormTable table(path);
            return std::pair(table.GetFormNum(), table.GetLoadError());
        });
}

// A formation file in CP932 with CR LF reads as the same text in UTF-8 would.
TEST(FormLoad, Cp932File)
{
    CColourLog log;
    const CFormTable table(std::string(TAVRINE_FIXTURES) + "/form_cp932.dat");
    ASSERT_EQ(1, table.GetFormNum());
    const CForm& f = table.GetForm(0);
    EXPECT_EQ("居飛車穴熊", f.GetName());
    EXPECT_EQ(11, f.GetFormID());
    EXPECT_EQ(4, f.GetGroupID());
    EXPECT_EQ(0, f.GetBigGroupID());
    EXPECT_EQ(20, f.GetWeight(0, KIND_OU, MakePos(9, 9)));
    EXPECT_EQ(20, f.GetWeight(1, KIND_OU, MakePos(1, 1)));
    EXPECT_EQ(-3, f.GetWeight(0, KIND_OU, MakePos(5, 9)));
    EXPECT_EQ(30, f.GetTotalWeight());
}

TEST(FormNames, FixedTablesBothWays)
{
    EXPECT_EQ(0, GetFormID("PRE矢倉"));
    EXPECT_EQ(16, GetFormID("居角左美濃"));
    EXPECT_EQ(-1, GetFormID("矢倉 "));
    EXPECT_EQ(5, GetFormGroupID("左美濃"));
    EXPECT_EQ(1, GetFormBigGroupID("振り飛車"));
    for (int id = 0; id < FORM_NAME_NUM; id++)
        EXPECT_EQ(id, GetFormID(GetFormName(id)));
    for (int id : {-1, FORM_NAME_NUM, 1000})
        EXPECT_EQ("", GetFormName(id));
    EXPECT_EQ("", GetFormGroupName(FORM_GROUP_NUM));
    EXPECT_EQ("居飛車", GetFormBigGroupName(0));
    EXPECT_EQ("", GetFormBigGroupName(-1));
}

// The match score counts the side's board pieces with their base kind, on the side's own half of the
// weights; a record without a total scores 0 rather than dividing by it.
TEST(FormScore, MatchScoreOnPositions)
{
    CColourLog log;
    CTempDir dir;
    const auto table = LoadText(
        dir, FormRecord("X", "", {{"王", DataDiagram({{59, "*20"}})}, {"飛", DataDiagram({{28, "*12"}, {22, " 24"}})}}));
    ASSERT_EQ(1, table->GetFormNum());
    const CForm& f = table->GetForm(0);
    CBoard b;
    ASSERT_EQ(1, b.InitHirate());
    EXPECT_EQ(256, f.GetScore(b, 0));
    EXPECT_EQ(256, f.GetScore(b, 1));
    EXPECT_EQ(1, f.IsMatch(b, 0));
    // The first player's king off its square and a dragon (a rook) on 2二: 24 of 32.
    ASSERT_EQ(1, b.InitSFEN("lnsgkgsnl/1r5+R1/ppppppppp/9/9/9/PPPPPPPPP/1B3K3/LNSG1GSNL w B 1"));
    EXPECT_EQ(24 * 256 / 32, f.GetScore(b, 0));
    EXPECT_EQ(1, f.IsMatch(b, 0));
    // The second player's king off its square: its rook alone, 12 of 32, is no match.
    ASSERT_EQ(1, b.InitSFEN("lnsg1gsnl/1r4kb1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"));
    EXPECT_EQ(12 * 256 / 32, f.GetScore(b, 1));
    EXPECT_EQ(0, f.IsMatch(b, 1));
    const CForm empty;
    EXPECT_EQ(0, empty.GetScore(b, 0));
}

// The pick at the even-game start: one generator step, the k-th StartForm formation of the wanted big
// group; none, and no step, when nothing qualifies.
TEST(FormTable, PickStartForm)
{
    CColourLog log;
    CTempDir dir;
    const auto record = [](const std::string& name, const std::string& big, bool bStart) {
        return FormRecord(name, "<BIG_GROUP>" + big + "\n" + (bStart ? "<START_FORM>YES\n" : ""),
                          {{"王", DataDiagram({{59, "*10"}})}});
    };
    const auto table = LoadText(dir, record("A", "居飛車", true) + record("B", "振り飛車", false) +
                                         record("C", "居飛車", true) + record("D", "振り飛車", true));
    ASSERT_EQ(4, table->GetFormNum());
    EXPECT_EQ(3, table->GetStartFormNum());
    struct Case {
        std::int32_t seed;
        const char* group;
        const char* expected;
    };
    // k = ((seed * 1103515245 + 12345) >> 16 & 0x7FFF) mod the number of candidates.
    const auto draw = [](std::int32_t seed) {
        return static_cast<int>((static_cast<std::uint32_t>(seed) * 1103515245u + 12345u) >> 16 & 0x7FFF);
    };
    std::int32_t seeds[3] = {};
    for (std::int32_t s = 1, found = 0; found < 3; s++)
        if (draw(s) % 3 == found && seeds[found] == 0)
            seeds[found++] = s;
    const Case cases[] = {
        {seeds[0], "全戦型", "A"}, {seeds[1], "全戦型", "C"}, {seeds[2], "", "D"},
        {seeds[0], "居飛車", draw(seeds[0]) % 2 == 0 ? "A" : "C"}, {seeds[1], "振り飛車", "D"},
    };
    for (const Case& c : cases) {
        g_nRandSeed = c.seed;
        const CForm* pForm = table->PickStartForm(c.group);
        ASSERT_NE(nullptr, pForm) << c.group;
        EXPECT_EQ(c.expected, pForm->GetName()) << c.group << " " << c.seed;
        EXPECT_NE(c.seed, g_nRandSeed.load());
    }
    g_nRandSeed = 77;
    EXPECT_EQ(nullptr, table->PickStartForm("相居飛車"));
    EXPECT_EQ(77, g_nRandSeed.load());
    const CFormTable none(dir.Path("none.dat"));
    EXPECT_EQ(nullptr, none.PickStartForm("全戦型"));
    EXPECT_EQ(77, g_nRandSeed.load());
}

// The shipped file: CP932 with CR LF, built from the UTF-8 source; every name of the formation table has
// its record, every group a formation that can open an even game, every NEXT a record.
TEST(FormShipped, EveryFixedNameHasItsFormation)
{
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(GetDataPath("Form.dat"), bytes));
    EXPECT_FALSE(IsValidUtf8(bytes));
    std::string utf8;
    ASSERT_TRUE(Cp932ToUtf8(bytes, utf8));
    std::string source = ShippedSource("Form.dat.txt");
    ASSERT_FALSE(source.empty());
    for (std::size_t pos = source.find('\n'); pos != std::string::npos; pos = source.find('\n', pos + 2))
        source.insert(pos, "\r");
    EXPECT_EQ(source, utf8);

    CColourLog log;
    const CFormTable table;
    EXPECT_EQ(FORM_NAME_NUM, table.GetFormNum());
    EXPECT_FALSE(log.Contains("[ERR]")) << log.Text();
    for (int id = 0; id < FORM_NAME_NUM; id++) {
        const CForm* pForm = table.Find(GetFormName(id));
        ASSERT_NE(nullptr, pForm) << GetFormName(id);
        EXPECT_EQ(id, pForm->GetFormID());
        EXPECT_GE(pForm->GetGroupID(), 0) << GetFormName(id);
        EXPECT_GE(pForm->GetBigGroupID(), 0) << GetFormName(id);
        EXPECT_GT(pForm->GetTotalWeight(), 0) << GetFormName(id);
        EXPECT_TRUE(IsBoardSquare(pForm->GetOuEndPos())) << GetFormName(id);
        if (!pForm->GetNext().empty()) {
            EXPECT_NE(nullptr, table.Find(pForm->GetNext())) << GetFormName(id);
        }
    }
    for (int group = 0; group < FORM_GROUP_NUM; group++) {
        bool bStart = false;
        for (int i = 0; i < table.GetFormNum(); i++)
            bStart |= table.GetForm(i).GetStartForm() && table.GetForm(i).GetGroupID() == group;
        EXPECT_TRUE(bStart) << GetFormGroupName(group);
    }
}

// The shipped castles are real ones: built by real opening lines from the even game, they count as
// built for the side that built them and not for the other castles.
TEST(FormShipped, CastlesBuiltByRealLines)
{
    CColourLog log;
    const CFormTable table;
    struct Case {
        const char* label;
        std::vector<std::string> moves;
        const char* sente;  // built by the first player
        const char* gote;   // built by the second player
        const char* notSente;
    };
    const Case cases[] = {
        {"both sides' Yagura",
         g_YaguraLine,
         "矢倉", "矢倉", "美濃囲い"},
        {"Shikenbisha with Mino against a boat castle",
         g_ShikenbishaLine,
         "美濃囲い", "船囲い", "矢倉"},
        {"Anaguma on both wings",
         {"+7776FU", "-3334FU", "+6766FU", "-8384FU", "+2868HI", "-5142OU", "+8877KA", "-4232OU", "+5948OU",
          "-2233KA", "+4838OU", "-1112KY", "+3828OU", "-3222OU", "+1918KY", "-2211OU", "+2819OU", "-3122GI",
          "+3928GI", "-4131KI", "+4939KI"},
         "穴熊", "居飛車穴熊", "美濃囲い"},
    };
    for (const Case& c : cases) {
        CBoard b;
        ASSERT_EQ(1, b.InitHirate());
        PlayCsaMoves(b, c.moves, [](const CBoard&, const CSST&) {});
        const CForm* pSente = table.Find(c.sente);
        const CForm* pGote = table.Find(c.gote);
        const CForm* pNot = table.Find(c.notSente);
        ASSERT_TRUE(pSente && pGote && pNot) << c.label;
        EXPECT_EQ(1, pSente->IsMatch(b, 0)) << c.label << " " << pSente->GetScore(b, 0);
        EXPECT_EQ(1, pGote->IsMatch(b, 1)) << c.label << " " << pGote->GetScore(b, 1);
        EXPECT_EQ(0, pNot->IsMatch(b, 0)) << c.label << " " << pNot->GetScore(b, 0);
    }
}

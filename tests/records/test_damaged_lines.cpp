// Lines with bytes that do not decode. A line that gives the start position (手合割, the diagram rows and
// hands, the side to move, CSA's P lines, an SFEN) refuses the text at that line: read as far as it
// decoded it would give another start, and the moves after it would fail far from the cause or be lost.
// Any other header line is read with the characters that decoded, and the warning names each such line.
#include <algorithm>
#include <filesystem>
#include <random>

#include "records/csa.h"
#include "records/ki2.h"
#include "records/record_text.h"
#include "records/usi_record.h"
#include "records_test_util.h"

namespace {

// Bytes that decode in neither encoding: a CP932 lead and trail byte with no character, and a UTF-8
// character cut after its second byte.
struct Damage {
    const char* m_szName;
    bool m_bUtf8;              // the text around them is UTF-8, else CP932
    const char* m_szBytes;
    const char* m_szShown;     // as the messages show them
    const char* m_szEncoding;  // as the messages name the encoding
};
const Damage kDamages[] = {
    {"CP932 pair", false, "\x85\x40", "\\x85\\x40", "Shift_JIS(CP932)"},
    {"broken UTF-8", true, "\xE3\x81", "\\xE3\\x81", "UTF-8"},
};
// Bytes that leave a character of their own beside those that do not decode: DEL after a CP932 lead byte
// that takes no such trail byte, "(" after a UTF-8 lead byte, a kanji CP932 reads from a lead byte and
// the next; a surrogate's bytes in UTF-8, which leave nothing. The last two CP932 reads whole, as
// characters that begin no line (a half-width kana and "(", a kanji): m_szEncoding null.
const Damage kJunkDamages[] = {
    {"CP932 81 7F", false, "\x81\x7F", "\\x81", "Shift_JIS(CP932)"},
    {"UTF-8 C3 28", true, "\xC3\x28", "\\xC3(", "UTF-8"},
    {"CP932 ED A0 80", false, "\xED\xA0\x80", "恝\\x80", "Shift_JIS(CP932)"},
    {"UTF-8 ED A0 80", true, "\xED\xA0\x80", "\\xED\\xA0\\x80", "UTF-8"},
    {"CP932 C3 28, read as ﾃ(", false, "\xC3\x28", "ﾃ(", nullptr},
    {"CP932 E3 81, read as 縺", false, "\xE3\x81", "縺", nullptr},
};

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        const std::size_t end = lf == std::string::npos ? text.size() : lf;
        lines.push_back(text.substr(pos, end - pos - (end > pos && text[end - 1] == '\r' ? 1 : 0)));
        pos = end + 1;
    }
    return lines;
}

// The number of the first line beginning with start, 0 when none does.
int LineStarting(const std::string& text, const std::string& start)
{
    const std::vector<std::string> lines = LinesOf(text);
    for (std::size_t i = 0; i < lines.size(); i++)
        if (lines[i].starts_with(start))
            return static_cast<int>(i) + 1;
    return 0;
}

// The text's bytes in the damage's encoding, the damage's bytes put in each of the lines numbered
// (between two characters: in the middle of the line, or at its start when bAtStart).
std::string Damaged(const std::string& text, const std::vector<int>& nLines, const Damage& damage,
                    bool bAtStart = false)
{
    const auto encode = [&](const std::string& s) { return damage.m_bUtf8 ? s : Cp932(s); };
    std::string bytes;
    const std::vector<std::string> lines = LinesOf(text);
    for (int i = 1; i <= static_cast<int>(lines.size()); i++) {
        const std::string& line = lines[i - 1];
        if (std::find(nLines.begin(), nLines.end(), i) == nLines.end()) {
            bytes += encode(line) + "\r\n";
            continue;
        }
        std::vector<std::size_t> starts;
        for (std::size_t k = 0; k < line.size(); k++)
            if ((static_cast<unsigned char>(line[k]) & 0xC0) != 0x80)
                starts.push_back(k);
        const std::size_t cut = bAtStart || starts.empty() ? 0 : starts[starts.size() / 2];
        bytes += encode(line.substr(0, cut)) + damage.m_szBytes + encode(line.substr(cut)) + "\r\n";
    }
    return bytes;
}

// A random legal game of nPlies moves from the start of handicap nStartIdx (or of start, when given).
CRecordData RandomGame(int nStartIdx, int nPlies, unsigned nSeed, const char* szSfen = nullptr)
{
    CRecordData rec = MakeRecord(nStartIdx, "");
    if (szSfen) {
        EXPECT_TRUE(rec.m_StartBoard.InitSFEN(szSfen));
        rec.m_nStartIdx = TEAI_CURRENT;
        rec.m_strStartDiagram = rec.m_StartBoard.GetBODString(TEAI_CURRENT, 0);
    }
    rec.m_strName[0] = "甲";
    rec.m_strName[1] = "乙";
    rec.m_strEvent = "練習対局";
    // A game that ends early in mate is played again, on the generator's next numbers.
    std::mt19937 rng(nSeed);
    CBoard board = rec.m_StartBoard;
    for (int nTries = 0; nTries < 100 && static_cast<int>(rec.m_Moves.size()) < nPlies;) {
        const std::vector<CSST> legal = LegalMoves(board);
        if (legal.empty()) {
            rec.m_Moves.clear();
            rec.m_nTime.clear();
            board = rec.m_StartBoard;
            nTries++;
            continue;
        }
        PlayMove(rec, board, legal[rng() % legal.size()]);
    }
    EXPECT_EQ(static_cast<int>(rec.m_Moves.size()), nPlies) << "the random game ended early";
    rec.m_strComment.resize(rec.m_Moves.size() + 1);
    return rec;
}

// The text with every from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string KifOf(const CRecordData& rec)
{
    std::string text;
    WriteKIF(text, rec);
    return text;
}

std::string Ki2Of(const CRecordData& rec)
{
    std::string text;
    WriteKI2(text, rec, 1);
    return text;
}

std::string CsaOf(const CRecordData& rec)
{
    std::string text;
    WriteCSA(text, rec);
    return text;
}

constexpr const char* kDiagramSfen = "sfen lnsgkgsnl/1r5b1/pppp1pppp/9/9/9/PP1PPPPPP/1B5R1/LNSGKGSNL w Pp 1";

// The bytes of a record of kind nKind with its line nLine damaged: refused at that line, as a line that
// sets up the start, its bytes quoted; the game held before stays. Never a move that failed after it.
void ExpectRefusedAtItsLine(int nKind, const std::string& bytes, int nLine, const Damage& damage,
                            const std::string& path)
{
    const std::string message =
        std::to_string(nLine) + "行目: 開始局面を決める行" +
        (damage.m_szEncoding ? std::string("に") + damage.m_szEncoding + "として読めない文字がある ["
                             : std::string("の頭に余分な文字がある ["));
    const char* szExt = nKind == KIF_KIND_KIF ? ".kif" : nKind == KIF_KIND_KI2 ? ".ki2" : ".csa";
    const std::string good = nKind == KIF_KIND_CSA ? "PI\r\n+\r\n+7776FU\r\n'*一手目\r\n"
                                                   : "手数----指手--\r\n   1 ７六歩(77)\r\n*一手目\r\n";
    ExpectFileRefused(nKind == KIF_KIND_CSA ? KIF_KIND_CSA : KIF_KIND_KIF, good, path + szExt, bytes,
                      message.c_str());
    CRecordData rec;
    std::string text;
    DecodeRecordLines(bytes, damage.m_bUtf8, text);
    const int bRead = nKind == KIF_KIND_KIF   ? ReadKIF(text, rec)
                      : nKind == KIF_KIND_KI2 ? ReadKI2(text, rec)
                                              : ReadCSA(text, rec);
    EXPECT_EQ(bRead, 0);
    EXPECT_NE(rec.m_strError.find(damage.m_szShown), std::string::npos) << rec.m_strError;
    EXPECT_EQ(rec.m_strError.find("指し手"), std::string::npos) << rec.m_strError;
}

class DamagedLines : public RecordsTest {
protected:
    void SetUp() override { m_Dir = TestDir("tavrine_damaged_lines"); }
    const std::filesystem::path& Dir() const { return m_Dir; }

private:
    std::filesystem::path m_Dir;
};

// Every line that sets up the start, damaged in the middle or before its key, refuses the file with the
// number of that line and its bytes; the game held before stays. The moves after it never read as
// another game, nor as none. Bytes that leave a character of their own before the key refuse it too,
// and so do bytes that CP932 reads whole before it (the line holds no damage to see, but no line of a
// record begins so).
TEST_F(DamagedLines, ALineThatSetsTheStartRefusesTheFileByItsNumber)
{
    const std::string kif = KifOf(RandomGame(TEAI_KAKU, 40, 3));
    const std::string ki2Hachimai = Ki2Of(RandomGame(TEAI_HACHIMAI, 25, 5));
    const std::string ki2Kaku = Ki2Of(RandomGame(TEAI_KAKU, 151, 7));
    const std::string kifDiagram = KifOf(RandomGame(TEAI_HIRATE, 20, 9, kDiagramSfen));
    const std::string ki2Diagram = Ki2Of(RandomGame(TEAI_HIRATE, 20, 9, kDiagramSfen));
    // A handicap as PI with the pieces taken off, the moves of the writer's 二枚落ち text after it.
    const std::string csaNimai = CsaOf(RandomGame(TEAI_NIMAI, 30, 11));
    const std::string csaHandicap = "V2.2\r\nN+甲\r\nN-乙\r\n$EVENT:練習対局\r\nPI82HI22KA\r\n-\r\n" +
                                    csaNimai.substr(csaNimai.find("\n-\r\n") + 4);
    const std::string csaDiagram = CsaOf(RandomGame(TEAI_HIRATE, 20, 13, kDiagramSfen));
    // The diagram's lines as other programs label them: 上手 and 下手, and hands written 持ち駒 (no hand
    // line this program reads, but one all the same).
    std::string ki2Uwate = Replaced(ki2Diagram, "後手の持駒", "上手の持駒");
    ki2Uwate = Replaced(Replaced(ki2Uwate, "先手の持駒", "下手の持駒"), "後手番", "上手番");
    std::string kifMochigoma = Replaced(kifDiagram, "後手の持駒", "後手の持ち駒");
    kifMochigoma = Replaced(kifMochigoma, "先手の持駒", "先手の持ち駒");
    ASSERT_NE(ki2Hachimai.find("手合割：八枚落ち"), std::string::npos);
    ASSERT_NE(csaHandicap.find("PI"), std::string::npos);

    struct Row {
        const char* m_szName;
        int m_nKind;
        const std::string& m_strText;
        std::string m_strFrom, m_strTo;  // the first and the last line damaged, by their starts
    };
    const Row rows[] = {
        {"KIF 角落ち", KIF_KIND_KIF, kif, "手合割", "手合割"},
        {"KI2 八枚落ち of 25 moves", KIF_KIND_KI2, ki2Hachimai, "手合割", "手合割"},
        {"KI2 角落ち of 151 moves", KIF_KIND_KI2, ki2Kaku, "手合割", "手合割"},
        {"KIF diagram, each of its lines", KIF_KIND_KIF, kifDiagram, "後手の持駒", "後手番"},
        {"KI2 diagram, each of its lines", KIF_KIND_KI2, ki2Diagram, "後手の持駒", "後手番"},
        {"KI2 diagram of 上手 and 下手", KIF_KIND_KI2, ki2Uwate, "上手の持駒", "上手番"},
        {"KIF hand written 持ち駒", KIF_KIND_KIF, kifMochigoma, "後手の持ち駒", "後手の持ち駒"},
        {"CSA PI with pieces taken off", KIF_KIND_CSA, csaHandicap, "PI", "PI"},
        {"CSA side to move after PI", KIF_KIND_CSA, csaHandicap, "-", "-"},
        {"CSA rows, hands and side to move", KIF_KIND_CSA, csaDiagram, "P1", "-"},
    };
    std::vector<Damage> damages(std::begin(kDamages), std::end(kDamages));
    damages.insert(damages.end(), std::begin(kJunkDamages), std::end(kJunkDamages));
    const std::string path = (Dir() / "bad").string();
    for (const Row& row : rows) {
        const int nFrom = LineStarting(row.m_strText, row.m_strFrom);
        const int nTo = LineStarting(row.m_strText, row.m_strTo);
        ASSERT_GT(nFrom, 0) << row.m_szName;
        ASSERT_GE(nTo, nFrom) << row.m_szName;
        for (const Damage& damage : damages) {
            // Bytes that decode whole are seen only before the key; in the middle they are the value's.
            for (bool bAtStart : {false, true}) {
                if (!damage.m_szEncoding && !bAtStart)
                    continue;
                for (int nLine = nFrom; nLine <= nTo; nLine++) {
                    SCOPED_TRACE(std::string(row.m_szName) + ", " + damage.m_szName +
                                 (bAtStart ? ", at the start" : "") + ", line " + std::to_string(nLine));
                    ExpectRefusedAtItsLine(row.m_nKind, Damaged(row.m_strText, {nLine}, damage, bAtStart), nLine,
                                           damage, path);
                }
            }
        }
    }
}

// Lines that name a start line's key or shape only further on (an event or a name holding 手合割, a
// comment quoting a hand, a row or a P line) set up nothing: whole, or with any of the bytes above in
// their middle or at their start, the record is read with its moves. Bytes that CP932 reads whole before
// a comment's mark leave a line that is no line of a KI2 header, which is refused, but never as a line
// that sets up the start.
TEST_F(DamagedLines, LinesThatNameAStartKeyFurtherOnSetUpNothing)
{
    const std::string kifMoves = "手数----指手---------消費時間--\r\n   1 ７六歩(77)\r\n   2 ３四歩(33)\r\n";
    // Enough lines of UTF-8 that a text of it is taken as UTF-8 with its damaged line.
    const std::string csaStart = "N-佐藤\r\n$SITE:道場\r\nPI\r\n+\r\n+7776FU\r\n-3334FU\r\n";
    struct Row {
        const char* m_szName;
        const char* m_szFile;
        std::string m_strText;
        int m_nLine;  // the line damaged
    };
    const Row rows[] = {
        {"KIF event holding 手合割", "event.kif", "手合割：平手\r\n棋戦：手合割の研究会\r\n" + kifMoves, 2},
        {"KIF name holding 後手の持駒", "name.kif", "先手：後手の持駒太郎\r\n" + kifMoves, 1},
        {"KIF comment quoting a hand", "comment.kif", "*後手の持駒：なし、と書く\r\n" + kifMoves, 1},
        {"KIF key of another program holding 手合割", "key.kif", "作戦：手合割は平手\r\n" + kifMoves, 1},
        {"KI2 name holding 手合割", "name.ki2", "先手：手合割名人\r\n後手：乙\r\n▲７六歩 △３四歩\r\n", 1},
        {"KI2 comment quoting a row", "comment.ki2",
         "*| ・ ・ ・|一 は盤面の行\r\n先手：甲\r\n後手：乙\r\n▲７六歩 △３四歩\r\n", 1},
        {"CSA comment quoting a hand", "comment.csa", "V2.2\r\n'P+00FU と書く\r\n" + csaStart, 2},
        {"CSA event holding PI", "event.csa", "V2.2\r\n$EVENT:PI杯 P1の部\r\n" + csaStart, 2},
        {"CSA name holding P1", "name.csa", "V2.2\r\nN+P1太郎\r\n" + csaStart, 2},
    };
    std::vector<Damage> damages(std::begin(kDamages), std::end(kDamages));
    damages.insert(damages.end(), std::begin(kJunkDamages), std::end(kJunkDamages));
    for (const Row& row : rows) {
        for (std::size_t d = 0; d <= damages.size(); d++) {
            for (bool bAtStart : {false, true}) {
                const bool bWhole = d == damages.size();
                if (bWhole && bAtStart)
                    continue;
                SCOPED_TRACE(std::string(row.m_szName) + ", " + (bWhole ? "whole" : damages[d].m_szName) +
                             (bAtStart ? ", at the start" : ""));
                const std::string bytes =
                    bWhole ? Cp932(row.m_strText) : Damaged(row.m_strText, {row.m_nLine}, damages[d], bAtStart);
                const std::string path = (Dir() / row.m_szFile).string();
                std::ofstream(path, std::ios::binary) << bytes;
                auto doc = MakeDoc();
                CTestFileUi ui;
                doc->m_pFileUi = &ui;
                if (!doc->LoadKifFile(path.c_str())) {
                    ASSERT_EQ(ui.m_Messages.size(), 1u);
                    EXPECT_EQ(ui.m_Messages[0].find("開始局面を決める行"), std::string::npos) << ui.m_Messages[0];
                    EXPECT_TRUE(!bWhole && !damages[d].m_szEncoding && bAtStart) << ui.m_Messages[0];
                    continue;
                }
                ASSERT_EQ(doc->m_nLastMove, 2);
                EXPECT_EQ(doc->m_nStartIdx, TEAI_HIRATE);
                EXPECT_EQ(doc->m_strLoadWarning.empty(), bWhole || !damages[d].m_szEncoding) << doc->m_strLoadWarning;
            }
        }
    }
}

// A USI record is one line that gives the start and the moves: bytes that do not decode refuse it.
TEST_F(DamagedLines, AnSfenLineWithBytesThatDoNotDecodeIsRefused)
{
    const std::string usi = "position sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1 moves 7g7f 3c3d";
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.m_szName);
        std::string text;
        DecodeRecordLines(Damaged(usi, {1}, damage), damage.m_bUtf8, text);
        CRecordData rec;
        EXPECT_EQ(ReadUSI(text, rec), 0);
        EXPECT_EQ(rec.m_strError.find(std::string("1行目: ") + damage.m_szEncoding + "として読めない文字がある"), 0u)
            << rec.m_strError;
        EXPECT_NE(rec.m_strError.find(damage.m_szShown), std::string::npos) << rec.m_strError;
    }
}

// Lines that do not give the start are read with the characters that decoded: the names, the first
// line's program line, comments. The record opens whole, the warning names each line (three of them,
// then how many more), and a cut after the moves tells both.
TEST_F(DamagedLines, OtherLinesAreReadWithWhatDecodedAndEachIsNamed)
{
    const std::string kifHead = "#KIF version=2.0 encoding=Shift_JIS\r\n手合割：平手\r\n先手：田中\r\n後手：佐藤\r\n";
    const std::string kifMoves = "手数----指手---------消費時間--\r\n   1 ７六歩(77)   ( 0:01/00:00:01)\r\n"
                                 "   2 ３四歩(33)   ( 0:02/00:00:02)\r\n   3 ２六歩(27)   ( 0:03/00:00:04)\r\n";
    const std::string kif = kifHead + kifMoves;
    const std::string ki2 = "手合割：平手\r\n先手：田中\r\n後手：佐藤\r\n▲７六歩 △３四歩\r\n▲２六歩\r\n";
    const std::string csa = "V2.2\r\nN+田中\r\nN-佐藤\r\n$EVENT:練習対局\r\n$SITE:道場\r\n$OPENING:相掛かり\r\nPI\r\n+\r\n"
                            "+7776FU\r\n-3334FU\r\n+2726FU\r\n";
    const std::string comments = "*一\r\n*二\r\n*三\r\n*四\r\n*五\r\n";
    struct Row {
        const char* m_szName;
        const char* m_szFile;
        std::string m_strText;
        std::vector<int> m_Lines;       // the lines damaged
        const char* m_szMoves;          // the entries read, in USI
        std::vector<std::string> m_Want;  // parts of the warning
        bool m_bAtStart = false;        // the bytes put at the start of the lines, not in the middle
    };
    const std::vector<Row> rows = {
        {"KIF first line, before #KIF", "first.kif", kif, {1}, "7g7f 3c3d 2g2f", {"1行目: ", "#KIF version=2.0"}, true},
        {"KIF first line, in its middle", "first.kif", kif, {1}, "7g7f 3c3d 2g2f", {"1行目: "}},
        {"KIF name", "name.kif", kif, {3}, "7g7f 3c3d 2g2f", {"3行目: "}},
        {"KIF both names", "names.kif", kif, {3, 4}, "7g7f 3c3d 2g2f", {"3行目: ", "\n4行目: "}},
        {"KIF five comment lines", "comments.kif", kifHead + comments + kifMoves, {5, 6, 7, 8, 9}, "7g7f 3c3d 2g2f",
         {"5行目: ", "\n6行目: ", "\n7行目: ", "\nほかにも2行に読めない文字がある"}},
        {"KIF name, then a cut", "cut.kif", kif + "   4 ７四歩(76)\r\n", {3}, "7g7f 3c3d 2g2f",
         {"9行目: 指し手エラー", "読める文字だけを読み込みました。\n3行目: "}},
        {"KI2 name", "name.ki2", ki2, {2}, "7g7f 3c3d 2g2f", {"2行目: "}},
        {"KI2 both names", "names.ki2", ki2, {2, 3}, "7g7f 3c3d 2g2f", {"2行目: ", "\n3行目: "}},
        {"CSA names", "names.csa", csa, {2, 3}, "7g7f 3c3d 2g2f", {"2行目: ", "\n3行目: "}},
    };
    for (const Row& row : rows) {
        for (const Damage& damage : kDamages) {
            SCOPED_TRACE(std::string(row.m_szName) + ", " + damage.m_szName);
            const std::string bytes = Damaged(row.m_strText, row.m_Lines, damage, row.m_bAtStart);
            const std::string path = (Dir() / row.m_szFile).string();
            std::ofstream(path, std::ios::binary) << bytes;
            auto doc = MakeDoc();
            CTestFileUi ui;
            doc->m_pFileUi = &ui;
            const int bLoaded = doc->LoadKifFile(path.c_str());
            EXPECT_EQ(bLoaded, 1) << (ui.m_Messages.empty() ? "" : ui.m_Messages[0]);
            if (!bLoaded)
                continue;
            std::string moves;
            for (int i = 0; i < doc->m_Kifu.m_nSize; i++) {
                std::string usi;
                doc->m_Kifu[i].GetUSI(usi);
                moves += (i ? " " : "") + usi;
            }
            EXPECT_EQ(moves, row.m_szMoves);
            const std::string& warning = doc->m_strLoadWarning;
            for (const std::string& want : row.m_Want)
                EXPECT_NE(warning.find(want), std::string::npos) << want << " in\n" << warning;
            EXPECT_NE(warning.find(std::string(damage.m_szEncoding) + "として読めない文字がある"), std::string::npos)
                << warning;
            EXPECT_NE(warning.find(damage.m_szShown), std::string::npos) << warning;
            // The readable part of a damaged name is the name.
            EXPECT_EQ(doc->m_strName[0], "田中");
            EXPECT_EQ(doc->m_strName[1], "佐藤");
        }
    }
}

}  // namespace

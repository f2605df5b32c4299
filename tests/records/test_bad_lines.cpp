// One bad word or one bad byte costs a line, never the record: a special word the CSA reader does not
// know and a line that does not decode are bad lines. After the first move the record is read up to the
// line; a header or comment line before the moves is read as far as it decodes; a line that sets the start
// or stands where the first move would, is refused. Every message names the line.
#include <filesystem>

#include "records/csa.h"
#include "records/record_lines.h"
#include "records/record_text.h"
#include "records_test_util.h"

namespace {

enum Expect { WHOLE, CUT, READ_AROUND, REFUSED };

struct BadLineRow {
    const char* m_szName;
    const char* m_szFile;     // the name saved under: its extension chooses the format
    std::string m_strBytes;
    Expect m_nExpect;
    const char* m_szMoves;    // the entries read (USI, "#n" a closing entry of status n)
    const char* m_szMessage;  // part of the warning or the refusal: the line's number and reason
};

const std::string kBadKifHead = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n手数----指手---------消費時間--\r\n";
const std::string kKifMoves = "   1 ７六歩(77)   ( 0:01/00:00:01)\r\n   2 ３四歩(33)   ( 0:02/00:00:02)\r\n"
                              "   3 ２六歩(27)   ( 0:03/00:00:04)\r\n";
const std::string kKi2 = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n▲７六歩 △３四歩\r\n▲２六歩 △８四歩\r\n";
const std::string kBadCsaHead = "V3.0\r\nN+甲\r\nN-乙\r\nPI\r\n+\r\n";

// The CP932 bytes of text with one byte no encoding reads (0xFD) put after the first occurrence of at.
std::string StrayByteAfter(const std::string& text, const std::string& at)
{
    std::string bytes = Cp932(text);
    const std::string cp932At = Cp932(at);
    bytes.insert(bytes.find(cp932At) + cp932At.size(), "\xFD");
    return bytes;
}

std::vector<BadLineRow> BadLineRows()
{
    const std::string kif = kBadKifHead + kKifMoves;
    // The KIF cut inside the two-byte 六 of its third move.
    const std::string cutKif = Cp932(kBadKifHead + kKifMoves.substr(0, kKifMoves.find("六歩(27)"))) + Cp932("六").substr(0, 1);
    std::string utf8Kif = kif;
    utf8Kif.insert(utf8Kif.find("平手"), "\xFD");
    return {
        {"CSA: the standard's %MAX_MOVES", "max.csa", kBadCsaHead + "+7776FU,T1\r\n-3334FU,T2\r\n%MAX_MOVES\r\n", WHOLE,
         "7g7f 3c3d #10", ""},
        {"CSA: unknown word after moves", "word.csa", kBadCsaHead + "+7776FU,T1\r\n-3334FU,T2\r\n%SUDDEN_END\r\n+2726FU\r\n",
         CUT, "7g7f 3c3d", "8行目: 不明な特殊指し手 [%SUDDEN_END]"},
        {"CSA: unknown word inside a line", "inline.csa", kBadCsaHead + "+7776FU,T1,%XX,T3\r\n-3334FU\r\n", CUT, "7g7f",
         "6行目: 不明な特殊指し手 [%XX]"},
        {"CSA: unknown word before any move", "first.csa", kBadCsaHead + "%SUDDEN_END\r\n", REFUSED, "",
         "6行目: 不明な特殊指し手 [%SUDDEN_END]"},
        {"CSA: illegal move after moves", "illegal.csa", kBadCsaHead + "+7776FU\r\n-3334FU\r\n+7674FU\r\n-8384FU\r\n", CUT,
         "7g7f 3c3d", "8行目: 指し手エラー [+7674FU]"},
        {"CSA: CP932 names under encoding=UTF-8", "declared.csa",
         "'CSA encoding=UTF-8\r\n" + Cp932(kBadCsaHead) + "+7776FU\r\n", READ_AROUND, "7g7f",
         "3行目: UTF-8として読めない文字がある"},
        {"CSA: stray byte in a move line", "move.csa", StrayByteAfter(kBadCsaHead + "+7776FU\r\n-3334FU\r\n", "-3334"),
         CUT, "7g7f", "7行目: Shift_JIS(CP932)として読めない文字がある [-3334\\xFDFU]"},
        {"KIF: cut inside a two-byte character", "cut.kif", cutKif, CUT, "7g7f 3c3d",
         "7行目: Shift_JIS(CP932)として読めない文字がある [   3 ２\\x98]"},
        {"KIF: stray byte in the handicap line", "first.kif", StrayByteAfter(kif, "平"), REFUSED, "",
         "1行目: 開始局面を決める行にShift_JIS(CP932)として読めない文字がある [手合割：平\\xFD手]"},
        {"KIF: stray byte in a name", "name.kif", StrayByteAfter(kif, "甲"), READ_AROUND, "7g7f 3c3d 2g2f",
         "2行目: Shift_JIS(CP932)として読めない文字がある [先手：甲\\xFD]"},
        {"KIF: stray byte in a comment after moves", "comment.kif",
         StrayByteAfter(kBadKifHead + kKifMoves.substr(0, kKifMoves.find("   2")) + "*一手目\r\n" +
                            kKifMoves.substr(kKifMoves.find("   2")),
                        "一手"),
         CUT, "7g7f", "6行目: Shift_JIS(CP932)として読めない文字がある"},
        {"KIF: stray byte in the first move", "move.kif", StrayByteAfter(kif, "７六"), REFUSED, "",
         "5行目: Shift_JIS(CP932)として読めない文字がある"},
        {"KIF: UTF-8 with a stray byte in the handicap line", "utf8.kif", utf8Kif, REFUSED, "",
         "1行目: 開始局面を決める行にUTF-8として読めない文字がある [手合割：\\xFD平手]"},
        {"KI2: stray byte on the second move line", "line.ki2", StrayByteAfter(kKi2, "▲２六"), CUT, "7g7f 3c3d",
         "5行目: Shift_JIS(CP932)として読めない文字がある"},
    };
}

std::string EntriesOf(const CTavrineDoc& doc)
{
    std::string out;
    for (int i = 0; i < doc.m_Kifu.m_nSize; i++) {
        const CSST& sst = doc.m_Kifu[i];
        std::string usi;
        sst.GetUSI(usi);
        out += (i ? " " : "") + (sst.m_nStatus == SST_MOVE ? usi : "#" + std::to_string(sst.m_nStatus));
    }
    return out;
}

class BadLines : public RecordsTest {};

TEST_F(BadLines, ABadWordOrByteCostsItsLine)
{
    const std::filesystem::path dir = TestDir("tavrine_bad_lines");
    for (const BadLineRow& row : BadLineRows()) {
        SCOPED_TRACE(row.m_szName);
        const std::string path = (dir / row.m_szFile).string();
        std::ofstream(path, std::ios::binary) << row.m_strBytes;
        auto doc = MakeDoc();
        CTestFileUi ui;
        doc->m_pFileUi = &ui;
        if (row.m_nExpect == REFUSED) {
            EXPECT_EQ(doc->LoadKifFile(path.c_str()), 0);
            ASSERT_EQ(ui.m_Messages.size(), 1u);
            EXPECT_NE(ui.m_Messages[0].find(row.m_szMessage), std::string::npos) << ui.m_Messages[0];
            continue;
        }
        ASSERT_EQ(doc->LoadKifFile(path.c_str()), 1) << (ui.m_Messages.empty() ? "" : ui.m_Messages[0]);
        EXPECT_EQ(EntriesOf(*doc), row.m_szMoves);
        EXPECT_EQ(doc->m_nLastMove, doc->m_Kifu.m_nSize);
        const std::string& warning = doc->m_strLoadWarning;
        if (row.m_nExpect == WHOLE) {
            EXPECT_TRUE(warning.empty()) << warning;
            continue;
        }
        EXPECT_NE(warning.find(row.m_szMessage), std::string::npos) << warning;
        const char* szHead = row.m_nExpect == CUT ? "読めない行があったので、その手前までを読み込みました。\n"
                                                  : "読めない文字がある行は、読める文字だけを読み込みました。\n";
        EXPECT_EQ(warning.find(szHead), 0u) << warning;
    }
}

// The bytes of a cut file decode as the encoding of the text as a whole, up to the broken character.
TEST_F(BadLines, TheEncodingIsChosenFromTheWholeText)
{
    std::string text, error;
    const std::string cp932 = Cp932("先手：甲\r\n後手：乙\r\n") + Cp932("歩").substr(0, 1);
    ASSERT_TRUE(DecodeRecordBytes(cp932, text, error));
    EXPECT_EQ(text.substr(0, text.rfind('\n') + 1), "先手：甲\r\n後手：乙\r\n");
    // The line keeps its mark and each byte that did not decode, which the readers show as \xHH.
    const std::string kByte(1, UNDECODED_BYTE_MARK);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "\xFE" + kByte + "95");
    EXPECT_EQ(ShownLine(text.substr(text.rfind('\n') + 1)), "\\x95");
    // Among many lines, only the lines that hold the bad bytes are marked; every other comes back as it was.
    std::string many, want;
    for (int i = 1; i <= 100; i++) {
        const std::string line = "*" + std::to_string(i) + "行目の歩";
        const bool bBad = i == 3 || i == 70;
        many += Cp932(line) + (bBad ? "\xFD" : "") + "\r\n";
        want += (bBad ? "\xFE" + line + kByte + "FD" : line) + "\r\n";
    }
    ASSERT_TRUE(DecodeRecordBytes(many, text, error));
    EXPECT_EQ(text, want);
    // UTF-8 text with one stray byte stays UTF-8, though its lines would pass as CP932 bytes.
    ASSERT_TRUE(DecodeRecordBytes("先手：甲\r\n後手：乙\r\n\xFD\r\n", text, error));
    EXPECT_EQ(text, "先手：甲\r\n後手：乙\r\n\xFF" + kByte + "FD\r\n");
}

}  // namespace

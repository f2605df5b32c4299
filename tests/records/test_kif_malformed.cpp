// Malformed record files: each is refused with a reason a person can act on, nothing is written past
// any array (run under AddressSanitizer), and the game on the board stays exactly as it was.
#include <filesystem>

#include "records_test_util.h"

namespace {

const std::string kHead = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n手数----指手---------消費時間--\r\n";

std::string Repeat(const std::string& text, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += text;
    return out;
}

std::string ManyMoves(int nCount)
{
    static const char* const s_szCycle[4] = {"５八玉(59)", "５二玉(51)", "５九玉(58)", "５一玉(52)"};
    std::string text = kHead;
    for (int i = 0; i < nCount; i++)
        text += "   " + std::to_string(i + 1) + " " + s_szCycle[i % 4] + "\r\n";
    return text;
}

std::vector<MalformedRow> KifMalformedRows()
{
    return {
        {"over-long header line", "棋戦：" + std::string(10000, 'a') + "\r\n" + kHead, "長すぎる行"},
        {"over-long comment line", kHead + "*" + std::string(20000, 'x') + "\r\n", "長すぎる行"},
        {"6,000-byte diagram", "後手の持駒：なし\r\n" + Repeat("| ・ ・ ・ ・ ・ ・ ・ ・ ・|一\r\n", 200) + kHead,
         "初期盤面の図が長すぎる"},
        {"unreadable diagram", "後手の持駒：なし\r\n| ・ ・ ・|一\r\n" + kHead, "初期盤面エラー"},
        {"3,000 moves", ManyMoves(KIFU_MAX), "手数が多すぎる"},
        {"3,001 moves", ManyMoves(KIFU_MAX + 1), "手数が多すぎる"},
        {"T before the first move", kHead + "T10\r\n   1 ７六歩(77)\r\n", "指し手エラー [T10]"},
        {"bad first move", kHead + "   1 ７六歩(78)\r\n", "指し手エラー"},
        {"同 with nothing before", kHead + "   1 同　歩(77)\r\n", "指し手エラー"},
        {"move after the end", kHead + "   1 ７六歩(77)\r\n   2 投了\r\n   3 ２六歩(27)\r\n", "終局の後"},
        {"empty file", "", "棋譜が空"},
        {"blank lines only", "\r\n \r\n", "棋譜が空"},
        {"header without the move list", "先手：甲\r\n後手：乙\r\n", "手数----指手----"},
        {"unknown line before the moves", "これは棋譜ではない\r\n" + kHead, "読めない行"},
        // A handicap the program does not know, without a diagram: its line, not the first move.
        {"unknown handicap name", "手合割：トンボ\r\n先手：甲\r\n後手：乙\r\n手数----指手---------消費時間--\r\n"
                                  "   1 ７六歩(77)\r\n",
         "1行目: 未定義の手合割 [手合割：トンボ]"},
        {"handicap of another program",
         Cp932("# ---- Kifu for Windows V7 V7.70 棋譜ファイル ----\r\n開始日時：2021/05/05\r\n手合割：左七枚落ち\r\n"
               "上手：甲\r\n下手：乙\r\n手数----指手---------消費時間--\r\n   1 ５二玉(51)   ( 0:01/00:00:01)\r\n"),
         "3行目: 未定義の手合割 [手合割：左七枚落ち]"},
        // Bytes of no encoding where the first move stands: nothing before them to read, the line named.
        {"truncated CP932 bytes", Cp932(kHead + "   1 ７六歩(77)\r\n").substr(0, Cp932(kHead).size() + 6),
         "5行目: Shift_JIS(CP932)として読めない文字がある [   1 \\x82]"},
        {"invalid CP932", Cp932(kHead) + "   1 \x81\x20\xff\xfe\r\n",
         "5行目: Shift_JIS(CP932)として読めない文字がある [   1 \\x81 \\xFF\\xFE]"},
    };
}

class KifMalformed : public RecordsTest {};

TEST_F(KifMalformed, RefusedWithAReasonAndTheGameUnchanged)
{
    const std::filesystem::path dir = TestDir("tavrine_kif_malformed");
    for (const MalformedRow& row : KifMalformedRows()) {
        SCOPED_TRACE(row.m_szName);
        ExpectFileRefused(KIF_KIND_KIF, kHead + "   1 ７六歩(77)\r\n*一手目\r\n   2 ３四歩(33)\r\n",
                          (dir / "bad.kif").string(), row.m_strBytes, row.m_szReason);
    }
}

TEST_F(KifMalformed, DetectorRefusesWithoutChangingAnything)
{
    EXPECT_EQ(DetectKIF(kHead + "   1 ７六歩(77)\r\n"), 1);
    EXPECT_EQ(DetectKIF("先手：甲\r\n   1 ７六歩(77)\r\n"), 0);  // no move-list header
    EXPECT_EQ(DetectKIF(std::string(10000, 'a') + "\r\n" + kHead), 0);
    EXPECT_EQ(DetectKIF(ManyMoves(KIFU_MAX)), 0);
}

}  // namespace

// Malformed CSA files: each is refused with a reason a person can act on, nothing is written past any
// array (run under AddressSanitizer), and the game on the board stays exactly as it was.
#include <filesystem>

#include "records/csa.h"
#include "records_test_util.h"

namespace {

const std::string kCsaStart = "V2.2\r\nN+甲\r\nN-乙\r\nPI\r\n+\r\n";

// The kings step forward and back in a four-move cycle that returns to the start, so every move
// stays legal for any count. With nCount equal to KIFU_MAX, the reader refuses the file as having
// too many moves.
std::string ManyCsaMoves(int nCount)
{
    static const char* const s_szCycle[4] = {"+5958OU", "-5152OU", "+5859OU", "-5251OU"};
    std::string text = kCsaStart;
    for (int i = 0; i < nCount; i++)
        text += std::string(s_szCycle[i % 4]) + ",T1\r\n";
    return text;
}

// Each row holds a name for the trace, the file's bytes, and a part of the reason the refusal must
// carry.
std::vector<MalformedRow> CsaMalformedRows()
{
    // Subtracting the size of everything from "乙" on, then adding one, keeps only the first byte
    // of the two-byte CP932 "乙".
    const std::string sjis = "'CSA encoding=SHIFT_JIS\r\n" + Cp932(kCsaStart);
    // For the cut at 15: "V2.2\r\n" is 6 bytes, "N+甲\r\n" is 6 more and "N-" 2 more, so byte 15 is
    // the first byte of "乙".
    return {
        {"unknown % word before any move", kCsaStart + "%RESIGN\r\n", "6行目: 不明な特殊指し手 [%RESIGN]"},
        {"% word with a tail", kCsaStart + "%TORYOX\r\n", "不明な特殊指し手"},
        // A name cut inside a character is read as far as it goes; the position never came.
        {"truncated CP932 bytes", Cp932(kCsaStart).substr(0, 15), "開始局面"},  // ends inside 乙
        {"truncated declared Shift_JIS", sjis.substr(0, sjis.size() - Cp932("乙\r\nPI\r\n+\r\n").size() + 1),
         "開始局面"},
        {"bytes of no encoding where the first move stands", kCsaStart + "+7776\xFD\r\n",
         "6行目: UTF-8として読めない文字がある"},
        {"unknown encoding", "'CSA encoding=EUC-JP\r\n" + kCsaStart, "1行目: 読めない文字コード (CSA encoding=EUC-JP)"},
        {"bad first move", kCsaStart + "+7775FU\r\n", "指し手エラー"},
        {"first move of the wrong side", kCsaStart + "-3334FU\r\n", "手番が違う"},
        {"move text too long", kCsaStart + "+7776FUU\r\n", "指し手エラー"},
        {"over-long comment line", kCsaStart + "'" + std::string(20000, 'x') + "\r\n", "長すぎる行"},
        {"over-long name line", "N+" + std::string(10000, 'a') + "\r\n" + kCsaStart, "長すぎる行"},
        {"3,000 moves", ManyCsaMoves(KIFU_MAX), "手数が多すぎる"},
        {"T before the first move", kCsaStart + "T10\r\n+7776FU\r\n", "最初の指し手の前に消費時間"},
        {"unreadable time", kCsaStart + "+7776FU,T1x\r\n", "消費時間が読めない"},
        {"move after the end", kCsaStart + "+7776FU\r\n%TORYO\r\n-3334FU\r\n", "終局の後"},
        {"PI removing an absent piece", "PI55FU\r\n+\r\n", "PIで落とす駒"},
        {"PI removal cut short", "PI82H\r\n+\r\n", "PIの駒落ち"},
        {"rows missing", "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\r\n+\r\n", "初期盤面エラー"},
        {"position after a move", kCsaStart + "+7776FU\r\nPI\r\n", "指し手の後に局面"},
        {"empty file", "", "棋譜が空"},
        {"header without a position or moves", "V2.2\r\nN+甲\r\n", "開始局面"},
    };
}

class CsaMalformed : public RecordsTest {};

TEST_F(CsaMalformed, RefusedWithAReasonAndTheGameUnchanged)
{
    const std::filesystem::path dir = TestDir("tavrine_csa_malformed");
    for (const MalformedRow& row : CsaMalformedRows()) {
        SCOPED_TRACE(row.m_szName);
        // The readable game passed first has moves and a comment after its first move, so a
        // refused file that altered or reset any of them would show.
        ExpectFileRefused(KIF_KIND_CSA, kCsaStart + "+7776FU\r\n'*一手目\r\n-3334FU\r\n", (dir / "bad.csa").string(),
                          row.m_strBytes, row.m_szReason);
    }
}

TEST_F(CsaMalformed, DetectorRefusesWithoutChangingAnything)
{
    // A text counts as CSA only when the reader would take it, so an over-long line or an unknown
    // % word is refused here just as the reader refuses it.
    EXPECT_EQ(DetectCSA(kCsaStart + "+7776FU\r\n"), 1);
    EXPECT_EQ(DetectCSA("PI\r\n"), 0);  // no line begins with "+"
    EXPECT_EQ(DetectCSA("手合割：平手\r\n+---------------------------+\r\n"), 0);
    EXPECT_EQ(DetectCSA(std::string(10000, 'a') + "\r\n" + kCsaStart), 0);
    EXPECT_EQ(DetectCSA(kCsaStart + "%NOTHING\r\n"), 0);
}

}  // namespace

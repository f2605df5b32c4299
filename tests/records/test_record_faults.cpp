// Structure faults that must not be read as something else: a NUL byte, a diagram row of ten cells, a
// hand count of three digits. Each is refused with its line (or its text), the message is whole (never
// cut at a NUL, nor inside a character of the part it quotes), and the game stays as it was.
#include <filesystem>

#include "records/csa.h"
#include "records/ki2.h"
#include "records/usi_record.h"
#include "records/yahoo_record.h"
#include "records_test_util.h"

namespace {

using namespace std::string_literals;

const std::string kKifHead = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n手数----指手---------消費時間--\r\n";
const std::string kKi2Head = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n";
const std::string kCsaHead = "V2.2\r\nN+甲\r\nN-乙\r\nPI\r\n+\r\n";

// A diagram whose third row has a tenth cell.
std::string LongRowDiagram()
{
    std::string bod = GetTeaiBOD(TEAI_KYO);
    const std::size_t at = bod.find("|三");
    const std::size_t start = bod.rfind("\r\n", at) + 2;
    return bod.replace(start, at + std::string("|三").size() - start, "| ・ ・ ・ ・ ・ ・ ・ ・ ・ ・|三");
}

struct FaultRow {
    const char* m_szName;
    int m_nKind;
    std::string m_strText;
    const char* m_szReason;  // part of the refusal, with its line
};

std::vector<FaultRow> Rows()
{
    return {
        {"KIF NUL in a comment", KIF_KIND_KIF, kKifHead + "   1 ７六歩(77)\r\n*ab\0cd\r\n"s,
         "6行目: NUL文字(0x00)がある [*ab\\0cd]"},
        {"KIF NUL in a name", KIF_KIND_KIF, "先手：甲\0乙\r\n"s + kKifHead, "1行目: NUL文字(0x00)がある [先手：甲\\0乙]"},
        {"KIF NUL at the start of a move line", KIF_KIND_KIF, kKifHead + "\0   1 ７六歩(77)\r\n"s, "5行目: NUL文字"},
        {"KIF diagram row of ten cells", KIF_KIND_KIF, LongRowDiagram() + kKifHead, "3段目が9マスを超える"},
        {"KI2 NUL after a move", KIF_KIND_KI2, kKi2Head + "▲７六歩\0 △３四歩\r\n"s, "4行目: NUL文字"},
        {"KI2 diagram row of ten cells", KIF_KIND_KI2, LongRowDiagram() + kKi2Head + "△３四歩\r\n",
         "3段目が9マスを超える"},
        {"CSA NUL in a name", KIF_KIND_CSA, "V2.2\r\nN+甲\0\r\nN-乙\r\nPI\r\n+\r\n"s, "2行目: NUL文字(0x00)がある [N+甲\\0]"},
        {"CSA NUL in a move", KIF_KIND_CSA, kCsaHead + "+7776FU\0,T1\r\n"s, "6行目: NUL文字"},
        // The groups and cells are quoted by their bytes: a kanji in them is quoted whole.
        {"CSA hand piece cut by its group", KIF_KIND_CSA, "V2.2\r\nPI82HI\r\nP+00K金\r\n+\r\n",
         "持ち駒が未定義：P+の「K金」"},
        {"CSA hand group cut", KIF_KIND_CSA, "V2.2\r\nPI82HI\r\nP+00金\r\n+\r\n", "持ち駒が未定義：P+の「金」"},
        {"CSA board cell cut", KIF_KIND_CSA, "V2.2\r\nP1-KY-KE-GI-KI-OU-KI-GI-KE- 香\r\n", "P1の9マス目「- 香」"},
        {"CSA PI removal cut", KIF_KIND_CSA, "V2.2\r\nPI82飛\r\n+\r\n", "PIで落とす駒がその升にない [82飛]"},
    };
}

class RecordFaults : public RecordsTest {};

TEST_F(RecordFaults, RefusedWithTheLineAndAWholeMessage)
{
    const std::filesystem::path dir = TestDir("tavrine_record_faults");
    const char* const szExt[3] = {"bad.kif", "bad.ki2", "bad.csa"};
    const std::string good[3] = {kKifHead + "   1 ７六歩(77)\r\n*一手目\r\n   2 ３四歩(33)\r\n",
                                 kKi2Head + "▲７六歩\r\n*一手目\r\n△３四歩\r\n",
                                 kCsaHead + "+7776FU\r\n'*一手目\r\n-3334FU\r\n"};
    for (const FaultRow& row : Rows()) {
        SCOPED_TRACE(row.m_szName);
        ExpectFileRefused(row.m_nKind, good[row.m_nKind], (dir / szExt[row.m_nKind]).string(), row.m_strText,
                          row.m_szReason);
    }
}

// The texts of a paste: the same faults are refused by every reader, the message never cut at the NUL
// nor inside a character.
TEST_F(RecordFaults, PastedTextsAreRefusedWithAWholeMessage)
{
    const struct {
        const char* m_szName;
        int (*m_pRead)(std::string_view, CRecordData&);
        std::string m_strText;
        const char* m_szReason;
    } kRows[] = {
        {"USI", ReadUSI, "position startpos moves 7g7f\0 3c3d"s, "NUL文字(0x00)がある [position startpos moves 7g7f\\0 3c3d]"},
        {"Yahoo-style", ReadYahoo, "先手：甲\r\n▲７六歩(77)\0\r\n"s, "2行目: NUL文字"},
        {"USI hand count of three digits", ReadUSI, "position sfen 4k4/9/9/9/9/9/9/9/4K4 b 100P 1"s,
         "先手の歩が「100」枚"},
        {"USI hand count of twenty digits", ReadUSI, "position sfen 4k4/9/9/9/9/9/9/9/4K4 b 99999999999999999999p 1"s,
         "後手の歩が「9999999999999999…」枚"},
        {"USI kanji in the board", ReadUSI, "position sfen 4k4/9/9/9/9/9/9/9/4K歩 b - 1"s, "9段目の「歩」"},
        {"USI promoted kanji in the board", ReadUSI, "position sfen 4k4/9/9/9/9/9/9/9/4K+歩 b - 1"s, "9段目の「+歩」"},
        {"USI kanji in the hands", ReadUSI, "position sfen 4k4/9/9/9/9/9/9/9/4K4 b 歩 1"s, "持ち駒に不明な駒：「歩」"},
        {"USI long move cut", ReadUSI, "position startpos moves 7g7f7金金金金"s, "長すぎる指し手が存在する [7g7f7金金金金]"},
        // 66 bytes, quoted by its first 64.
        {"Yahoo-style move line cut", ReadYahoo, "先手：甲\r\n▲ああああああああああああああああああああ金\r\n"s,
         "指し手エラー [▲ああああああああああああああああああああ金]"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        CRecordData rec;
        EXPECT_EQ(row.m_pRead(row.m_strText, rec), 0);
        EXPECT_NE(rec.m_strError.find(row.m_szReason), std::string::npos) << rec.m_strError;
        EXPECT_EQ(rec.m_strError.find('\0'), std::string::npos);
        EXPECT_TRUE(IsValidUtf8(rec.m_strError)) << rec.m_strError;
        EXPECT_EQ(rec.m_strError.find("999枚"), std::string::npos) << rec.m_strError;
    }
    EXPECT_EQ(DetectKIF(kKifHead + "*\0\r\n"s), 0);
    EXPECT_EQ(DetectKI2(kKi2Head + "▲７六歩\0\r\n"s), 0);
    EXPECT_EQ(DetectCSA(kCsaHead + "+7776FU\0\r\n"s), 0);
}

}  // namespace

// CSA texts as other programs write and read them: the written header lines in the standard's forms,
// dates without a weekday, the piece-by-piece position lines, and a closing word a server repeats.
#include <regex>

#include "records/csa.h"
#include "records_test_util.h"

namespace {

class CsaStandard : public RecordsTest {};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t eol = text.find("\r\n", pos);
        EXPECT_NE(eol, std::string::npos) << "every line ends with CR LF";
        if (eol == std::string::npos)
            break;
        lines.push_back(text.substr(pos, eol - pos));
        pos = eol + 2;
    }
    return lines;
}

// Every line before the first move matches one of the standard's forms, in the standard's order:
// version, names, "$" information, the position, the side to move; comments anywhere.
TEST_F(CsaStandard, HeaderLinesHaveTheStandardForms)
{
    const std::regex kForms[] = {
        std::regex("V2\\.2"),
        std::regex("N\\+[^\\r\\n]*"),
        std::regex("N-[^\\r\\n]*"),
        std::regex("\\$EVENT:[^\\r\\n]*"),
        std::regex("\\$START_TIME:[0-9]{4}/[0-9]{2}/[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?"),
        std::regex("\\$END_TIME:[0-9]{4}/[0-9]{2}/[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?"),
        std::regex("\\$OPENING:[^\\r\\n]*"),
        std::regex("PI|P[1-9]((   | \\* |[+-](OU|HI|KA|KI|GI|KE|KY|FU|RY|UM|NG|NK|NY|TO)){9})"),
        std::regex("P[+-](00(HI|KA|KI|GI|KE|KY|FU))*"),
        std::regex("[+-]"),
    };
    CRecordData records[2] = {MakeRecord(TEAI_HIRATE, "7g7f"), Handicap<TEAI_KAKU>()};
    for (CRecordData& rec : records) {
        rec.m_strName[0] = "先手 太郎";
        rec.m_strEvent = "第1期 棋戦";
        rec.m_strOpening = "矢倉";
        rec.m_strStartTime = "2024/01/02(火) 10:20:30";
        rec.m_strEndTime = "2024/01/02(火) 18:00:05";
        std::string text;
        WriteCSA(text, rec);
        std::size_t nForm = 0;
        bool bStart = false, bEnd = false;
        for (const std::string& line : Lines(text)) {
            if (line.starts_with("'"))
                continue;
            if (line.starts_with("+7776FU") || line.starts_with("-5152OU"))
                break;
            while (nForm < std::size(kForms) && !std::regex_match(line, kForms[nForm]))
                nForm++;
            ASSERT_LT(nForm, std::size(kForms)) << "not in the standard's form or order: " << line << "\n" << text;
            bStart = bStart || line == "$START_TIME:2024/01/02 10:20:30";
            bEnd = bEnd || line == "$END_TIME:2024/01/02 18:00:05";
        }
        EXPECT_TRUE(bStart && bEnd) << text;
    }
}

// Dates as records carry them become the standard's form; a text that is no date stays as a comment
// and is never put into a "$" line.
TEST_F(CsaStandard, DatesAreWrittenInTheStandardForm)
{
    const struct {
        const char* m_szDate;
        const char* m_szLine;
    } kRows[] = {
        {"2024/01/02(火) 10:20:30", "$START_TIME:2024/01/02 10:20:30"},
        {"2024/1/2 9:05", "$START_TIME:2024/01/02 09:05:00"},
        {"2024-01-02 10:20:30", "$START_TIME:2024/01/02 10:20:30"},
        {"2024年1月2日（火） 10:20:30", "$START_TIME:2024/01/02 10:20:30"},
        {"2024/01/02", "$START_TIME:2024/01/02"},
        {"2024/01/02 10:20:30 ", "$START_TIME:2024/01/02 10:20:30"},
        {"2024/13/02 10:20:30", "' 開始日時：2024/13/02 10:20:30"},
        {"2024/01/02 25:00:00", "' 開始日時：2024/01/02 25:00:00"},
        {"令和6年1月2日", "' 開始日時：令和6年1月2日"},
        {"昨日,+7776FU", "' 開始日時：昨日,+7776FU"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szDate);
        CRecordData rec = MakeRecord(TEAI_HIRATE, "7g7f");
        rec.m_strStartTime = row.m_szDate;
        std::string text;
        WriteCSA(text, rec);
        EXPECT_NE(text.find("\r\n" + std::string(row.m_szLine) + "\r\n"), std::string::npos) << text;
        CRecordData back;
        ASSERT_EQ(ReadCSA(text, back), 1) << back.m_strError;
        ASSERT_EQ(back.m_Moves.size(), 1u) << "a date never reads as a move";
    }
}

// The standard's piece-by-piece lines: without "P1".."P9" rows the board starts empty and each group
// places a piece ("00" the hand, "00AL" the rest of the set); with the rows they add to them.
TEST_F(CsaStandard, PieceByPiecePositions)
{
    const struct {
        const char* m_szName;
        const char* m_szLines;
        const char* m_szSfen;     // the start position read, or null when refused
        int m_nStartIdx;          // or the part of the reason
        const char* m_szReason;
    } kRows[] = {
        {"both sides and the rest to the hand", "P-51OU61KI\r\nP+53FU59OU00KI\r\nP-00AL\r\n+\r\n",
         "sfen 3gk4/9/4P4/9/9/9/9/9/4K4 b G2r2b2g4s4n4l17p 1", TEAI_CURRENT, ""},
        {"the rest after every placement of the block", "P-51OU\r\nP+59OU00AL\r\nP-52FU\r\n+\r\n",
         "sfen 4k4/4p4/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L17P 1", TEAI_CURRENT, ""},
        {"mate problem without the rest", "P-11OU\r\nP+33KI00KI00GI\r\n+\r\n", "sfen 8k/9/6G2/9/9/9/9/9/9 b GS 1",
         TEAI_OTHER, ""},
        {"second player to move, promoted piece", "P-55OU\r\nP+59OU53TO\r\n-\r\n",
         "sfen 9/9/4+P4/9/4k4/9/9/9/4K4 w - 1", TEAI_OTHER, ""},
        {"several lines of one side", "P-51OU\r\nP+59OU\r\nP+00FU\r\nP+00FU\r\n+\r\n",
         "sfen 4k4/9/9/9/9/9/9/9/4K4 b 2P 1", TEAI_OTHER, ""},
        {"rows then a hand piece", nullptr, "sfen lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w b 1",
         TEAI_CURRENT, ""},
        {"two pieces on one square", "P-55OU\r\nP+55FU59OU\r\n+\r\n", nullptr, 0, "同じ升に２つの駒がある"},
        {"square with a zero", "P-51OU\r\nP+05FU59OU\r\n+\r\n", nullptr, 0, "駒の升が不正"},
        {"group cut short", "P-51OU\r\nP+59OU5\r\n+\r\n", nullptr, 0, "持ち駒が未定義"},
        {"AL on a square", "P-51OU\r\nP+59OU55AL\r\n+\r\n", nullptr, 0, "盤面の駒が未定義"},
        {"promoted piece in hand", "P-51OU\r\nP+59OU00TO\r\n+\r\n", nullptr, 0, "持ち駒が未定義"},
        {"some rows only", "P1 *  *  *  * -OU *  *  *  * \r\nP+59OU\r\n+\r\n", nullptr, 0, "P2の行がない"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        std::string position;
        if (row.m_szLines) {
            position = row.m_szLines;
        } else {
            // The rows of the 角落ち set-up, and its missing bishop in the second player's hand.
            position = GetTeaiCSA(TEAI_KAKU);
            ASSERT_TRUE(position.ends_with("\r\n-"));
            position.replace(position.size() - 1, 1, "P-00KA\r\n-\r\n");
        }
        CRecordData rec;
        const int nRead = ReadCSA("V2.2\r\nN+甲\r\nN-乙\r\n" + position + "%TORYO\r\n", rec);
        if (!row.m_szSfen) {
            EXPECT_EQ(nRead, 0);
            EXPECT_NE(rec.m_strError.find(row.m_szReason), std::string::npos) << rec.m_strError;
            continue;
        }
        ASSERT_EQ(nRead, 1) << rec.m_strError;
        EXPECT_EQ(rec.m_StartBoard.GetSFENString(1), row.m_szSfen);
        EXPECT_EQ(rec.m_nStartIdx, row.m_nStartIdx);
        ASSERT_EQ(rec.m_Moves.size(), 1u);
        // The same position comes back from what this program writes.
        std::string text;
        WriteCSA(text, rec);
        CRecordData back;
        ASSERT_EQ(ReadCSA(text, back), 1) << back.m_strError << "\n" << text;
        EXPECT_EQ(back.m_StartBoard.GetSFENString(1), row.m_szSfen);
    }
}

// A game server writes its closing word twice; the game ended once, and the repeated word's time is not
// counted again. Another word after the end is still refused.
TEST_F(CsaStandard, RepeatedClosingWordIsOneEnd)
{
    const std::string head = "V2.2\r\nN+甲\r\nN-乙\r\nPI\r\n+\r\n+7776FU,T3\r\n";
    const struct {
        const char* m_szName;
        const char* m_szEnd;
        int m_nResult;
        int m_nWinner;
        int m_nLastTime;  // the time of the closing entry
    } kRows[] = {
        {"%KACHI twice", "-3334FU,T5\r\n%KACHI\r\n%KACHI\r\n", 1, WINNER_SENTE, 3},
        {"%TORYO twice with times", "%TORYO,T4\r\n%TORYO,T4\r\n", 1, WINNER_SENTE, 4},
        {"%TORYO twice on one line", "%TORYO,T4,%TORYO,T4\r\n", 1, WINNER_SENTE, 4},
        {"another word after the end", "%TORYO\r\n%CHUDAN\r\n", 0, 0, 0},
        {"a move after the end", "%TORYO\r\n-3334FU\r\n", 0, 0, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        CRecordData rec;
        ASSERT_EQ(ReadCSA(head + row.m_szEnd, rec), row.m_nResult) << rec.m_strError;
        if (!row.m_nResult) {
            EXPECT_NE(rec.m_strError.find("終局の後"), std::string::npos) << rec.m_strError;
            continue;
        }
        ASSERT_GE(rec.m_Moves.size(), 2u);
        EXPECT_GE(rec.m_Moves.back().m_nStatus, SST_RESIGN);
        EXPECT_LT(rec.m_Moves[rec.m_Moves.size() - 2].m_nStatus, SST_RESIGN) << "one closing entry";
        EXPECT_EQ(rec.m_nWinner, row.m_nWinner);
        EXPECT_EQ(rec.m_nTime.back(), row.m_nLastTime);
    }
}

}  // namespace

// Record times from outside: a time past 9999:59:59, alone or as a side's sum, never wraps around (run
// under the sanitizers too); a total that goes down is computed again from the own time; what is
// written is never negative and reads back the same through KIF and CSA.
#include "records/csa.h"
#include "records_test_util.h"

namespace {

const std::string kTimesKifHead = "手合割：平手\r\n先手：甲\r\n後手：乙\r\n手数----指手---------消費時間--\r\n";
const std::string kTimesCsaHead = "V2.2\r\nN+甲\r\nN-乙\r\nPI\r\n+\r\n";

// Kings walking to and fro, so that any number of moves is legal.
const char* const kKifWalk[4] = {"５八玉(59)", "５二玉(51)", "５九玉(58)", "５一玉(52)"};
const char* const kCsaWalk[4] = {"+5958OU", "-5152OU", "+5859OU", "-5251OU"};

// n KIF move lines with the same time field.
std::string KifMoves(int n, const std::string& time)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += "   " + std::to_string(i + 1) + " " + kKifWalk[i % 4] + "   " + time + "\r\n";
    return text;
}

std::string CsaMoves(int n, const std::string& time)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += std::string(kCsaWalk[i % 4]) + "," + time + "\r\n";
    return text;
}

std::string KifLine(int n, const std::string& time)
{
    return "   " + std::to_string(n) + " " + kKifWalk[(n - 1) % 4] + "   " + time + "\r\n";
}

enum { READ_WHOLE, READ_UP_TO_THE_LINE, READ_REFUSED };

struct TimeRow {
    const char* m_szName;
    bool m_bCsa;
    std::string m_strMoves;    // after the format's head
    int m_nOutcome;
    std::vector<int> m_Times;  // the totals read (READ_WHOLE and READ_UP_TO_THE_LINE)
    const char* m_szReason;    // part of the warning or the refusal
};

std::vector<TimeRow> TimeRows()
{
    const int M = RECORD_SECONDS_MAX;
    return {
        {"KIF huge total", false, KifLine(1, "( 0:01/00:00:01)") + KifLine(2, "( 0:05/999999:999999:999999)"),
         READ_UP_TO_THE_LINE, {1}, "6行目: 消費時間が大きすぎる (最大9999:59:59)"},
        {"KIF huge own time on the first move", false, KifLine(1, "( 999999:999999/)"), READ_REFUSED, {},
         "5行目: 消費時間が大きすぎる"},
        {"KIF 80 lines of a huge own time", false, KifMoves(80, "( 999999:999999/)"), READ_REFUSED, {},
         "5行目: 消費時間が大きすぎる"},
        {"KIF own times summing past the limit", false,
         KifLine(1, "(599999:00/)") + KifLine(2, "( 0:01/)") + KifLine(3, "(599999:00/)"), READ_UP_TO_THE_LINE,
         {35999940, 1}, "7行目: 消費時間が大きすぎる"},
        {"KIF a digit run that would overflow", false,
         KifLine(1, "( 0:01/00:00:01)") + KifLine(2, "( 0:01/99999999999999999999:00:00)"), READ_UP_TO_THE_LINE, {1},
         "6行目: 消費時間が大きすぎる"},
        {"KIF at the limit", false, KifLine(1, "( 0:01/9999:59:59)"), READ_WHOLE, {M}, ""},
        {"KIF many colons: no time", false, KifLine(1, "( 0:05/1:2:3:4)") + KifLine(2, "( 0:07/00:00:07)"), READ_WHOLE,
         {0, 7}, ""},
        {"KIF a total that goes down is computed from the own time", false,
         KifLine(1, "( 0:10/00:00:10)") + KifLine(2, "( 0:05/00:00:05)") + KifLine(3, "( 0:03/00:00:02)"), READ_WHOLE,
         {10, 5, 13}, ""},
        {"CSA huge time", true, CsaMoves(1, "T99999999"), READ_REFUSED, {}, "6行目: 消費時間が大きすぎる"},
        {"CSA 80 moves of T99999999", true, CsaMoves(80, "T99999999"), READ_REFUSED, {}, "消費時間が大きすぎる"},
        {"CSA times summing past the limit", true, "+5958OU,T35999999\r\n-5152OU,T1\r\n+5859OU,T1\r\n",
         READ_REFUSED, {}, "8行目: 消費時間が大きすぎる"},
        {"CSA at the limit", true, "+5958OU,T35999999\r\n-5152OU,T3\r\n+5859OU\r\nT0\r\n", READ_WHOLE, {M, 3, M}, ""},
        {"CSA negative time", true, CsaMoves(1, "T-5"), READ_REFUSED, {}, "消費時間が読めない"},
    };
}

class RecordTimes : public RecordsTest {};

TEST_F(RecordTimes, TimesAreBoundedAndNeverWrap)
{
    for (const TimeRow& row : TimeRows()) {
        SCOPED_TRACE(row.m_szName);
        CRecordData rec;
        const int nRead =
            row.m_bCsa ? ReadCSA(kTimesCsaHead + row.m_strMoves, rec) : ReadKIF(kTimesKifHead + row.m_strMoves, rec);
        if (row.m_nOutcome == READ_REFUSED) {
            EXPECT_EQ(nRead, 0);
            EXPECT_NE(rec.m_strError.find(row.m_szReason), std::string::npos) << rec.m_strError;
            continue;
        }
        ASSERT_EQ(nRead, 1) << rec.m_strError;
        EXPECT_EQ(rec.m_nTime, row.m_Times);
        if (row.m_nOutcome == READ_WHOLE)
            EXPECT_TRUE(rec.m_strWarning.empty()) << rec.m_strWarning;
        else
            EXPECT_NE(rec.m_strWarning.find(row.m_szReason), std::string::npos) << rec.m_strWarning;

        // What was read is written back with the same times, in either format.
        std::string kif, csa;
        WriteKIF(kif, rec);
        WriteCSA(csa, rec);
        CRecordData fromKif, fromCsa;
        ASSERT_EQ(ReadKIF(kif, fromKif), 1) << fromKif.m_strError;
        ASSERT_EQ(ReadCSA(csa, fromCsa), 1) << fromCsa.m_strError;
        EXPECT_EQ(fromKif.m_nTime, rec.m_nTime) << kif;
        EXPECT_EQ(fromCsa.m_nTime, rec.m_nTime) << csa;
    }
}

// Times that no reader gives (from a damaged document): nothing negative or past the limit is written,
// and both formats read the text back to the same times.
TEST_F(RecordTimes, WritersNeverWriteANegativeTime)
{
    CRecordData rec = MakeRecord(TEAI_HIRATE, "5i5h 5a5b 5h5i 5b5a");
    rec.m_nTime = {2147483647, -20, 5, -2147483647 - 1};
    std::string kif, csa;
    WriteKIF(kif, rec);
    WriteCSA(csa, rec);
    EXPECT_EQ(kif.find("(-"), std::string::npos) << kif;
    EXPECT_EQ(kif.find(":-"), std::string::npos) << kif;
    EXPECT_EQ(kif.find("/-"), std::string::npos) << kif;
    EXPECT_EQ(csa.find("T-"), std::string::npos) << csa;
    EXPECT_NE(kif.find("(599999:59/9999:59:59)"), std::string::npos) << kif;
    CRecordData fromKif, fromCsa;
    ASSERT_EQ(ReadKIF(kif, fromKif), 1) << fromKif.m_strError;
    ASSERT_EQ(ReadCSA(csa, fromCsa), 1) << fromCsa.m_strError;
    EXPECT_EQ(fromKif.m_nTime, fromCsa.m_nTime);
    EXPECT_EQ(fromKif.m_nTime, (std::vector<int>{RECORD_SECONDS_MAX, 0, RECORD_SECONDS_MAX, 0}));
}

}  // namespace

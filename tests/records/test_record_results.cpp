// The result of a game survives every record format: each closing entry, by either side, written as
// KIF, KI2, CSA and USI reads back with the same winner, the same side and the same times (KI2 and USI
// carry no times; USI says a closing entry by the winner it gives).
#include "records/csa.h"
#include "records/ki2.h"
#include "records/usi_record.h"
#include "records_test_util.h"

namespace {

enum Format { FORMAT_KIF, FORMAT_KI2, FORMAT_CSA, FORMAT_USI };
const char* const kFormatName[] = {"KIF", "KI2", "CSA", "USI"};

// Who wins when a side makes the closing entry.
enum Outcome { NOBODY, ITS_SIDE_LOSES, ITS_SIDE_WINS };

struct ClosingRow {
    int m_nStatus;
    Outcome m_nOutcome;
    int m_nUsiStatus;  // the entry USI gives back, SST_MOVE for none (a suspended game)
};

const ClosingRow kClosings[] = {
    {SST_RESIGN, ITS_SIDE_LOSES, SST_RESIGN},        {SST_SUSPEND, NOBODY, SST_MOVE},
    {SST_JISHOGI, NOBODY, SST_DRAW},                 {SST_SENNICHITE, NOBODY, SST_DRAW},
    {SST_TSUMI, ITS_SIDE_LOSES, SST_RESIGN},         {SST_TIME_LOSS, ITS_SIDE_LOSES, SST_RESIGN},
    {SST_FOUL_WIN, ITS_SIDE_WINS, SST_NYUGYOKU_WIN}, {SST_NYUGYOKU_WIN, ITS_SIDE_WINS, SST_NYUGYOKU_WIN},
    {SST_DRAW, NOBODY, SST_DRAW},                    {SST_FOUL_LOSS, ITS_SIDE_LOSES, SST_RESIGN},
};

int WinnerCode(Outcome outcome, int side)
{
    if (outcome == NOBODY)
        return WINNER_UNKNOWN;
    const int nWinnerSide = outcome == ITS_SIDE_WINS ? side : side ^ 1;
    return nWinnerSide == 0 ? WINNER_SENTE : WINNER_GOTE;
}

std::string Write(Format format, const CRecordData& rec)
{
    std::string text;
    switch (format) {
    case FORMAT_KIF: WriteKIF(text, rec); break;
    case FORMAT_KI2: WriteKI2(text, rec, 1); break;
    case FORMAT_CSA: WriteCSA(text, rec); break;
    case FORMAT_USI: WriteUSI(text, rec); break;
    }
    return text;
}

int Read(Format format, const std::string& text, CRecordData& rec)
{
    switch (format) {
    case FORMAT_KIF: return ReadKIF(text, rec);
    case FORMAT_KI2: return ReadKI2(text, rec);
    case FORMAT_CSA: return ReadCSA(text, rec);
    case FORMAT_USI: return ReadUSI(text, rec);
    }
    return 0;
}

// Moves with times of their own (first player 3, 7; second 5, 11 seconds), then the closing entry of
// the side to move, which used 4 seconds of its own.
CRecordData Finished(const char* szMoves, int nStatus)
{
    CRecordData rec = MakeRecord(TEAI_HIRATE, szMoves);
    const int nOwn[] = {3, 5, 4, 6};
    int nTotal[2] = {0, 0};
    for (std::size_t i = 0; i < rec.m_Moves.size(); i++)
        rec.m_nTime[i] = nTotal[i & 1] += nOwn[i];
    AddSpecial(rec, nStatus);
    const int side = rec.m_Moves.back().m_nSrcOwner;
    rec.m_nTime.back() = nTotal[side] + 4;
    return rec;
}

class RecordResults : public RecordsTest {};

TEST_F(RecordResults, EveryClosingEntryOfEitherSideReadsBackInEveryFormat)
{
    // "7g7f": the second player makes the closing entry; "7g7f 3c3d": the first.
    for (const char* szMoves : {"7g7f", "7g7f 3c3d"}) {
        for (const ClosingRow& row : kClosings) {
            const CRecordData rec = Finished(szMoves, row.m_nStatus);
            const CSST& closing = rec.m_Moves.back();
            for (Format format : {FORMAT_KIF, FORMAT_KI2, FORMAT_CSA, FORMAT_USI}) {
                SCOPED_TRACE(std::string(kFormatName[format]) + " status " + std::to_string(row.m_nStatus) +
                             " side " + std::to_string(closing.m_nSrcOwner));
                const std::string text = Write(format, rec);
                CRecordData back;
                ASSERT_EQ(Read(format, text, back), 1) << back.m_strError << "\n" << text;
                EXPECT_TRUE(back.m_strWarning.empty()) << back.m_strWarning;
                EXPECT_EQ(back.m_nWinner, WinnerCode(row.m_nOutcome, closing.m_nSrcOwner)) << text;
                if (format == FORMAT_USI && row.m_nUsiStatus == SST_MOVE) {
                    EXPECT_EQ(back.m_Moves.size(), rec.m_Moves.size() - 1) << text;
                    EXPECT_FALSE(text.ends_with(" ")) << text;
                    continue;
                }
                ASSERT_EQ(back.m_Moves.size(), rec.m_Moves.size()) << text;
                const CSST& got = back.m_Moves.back();
                EXPECT_EQ(got.m_nStatus, format == FORMAT_USI ? row.m_nUsiStatus : row.m_nStatus) << text;
                EXPECT_EQ(got.m_nSrcOwner, closing.m_nSrcOwner) << text;
                if (format == FORMAT_KIF || format == FORMAT_CSA) {
                    EXPECT_EQ(back.m_nTime, rec.m_nTime) << text;
                }
                // What was read writes the same text again.
                EXPECT_EQ(Write(format, back), text);
            }
        }
    }
}

// A server's record closed by a foul of the side not to move: the winner and the times stay through
// CSA, KIF and KI2 and back, and what older writings of it said reads the same way.
TEST_F(RecordResults, FoulOfTheSideNotToMoveKeepsItsWinnerAndTimes)
{
    for (const char* szWord : {"%-ILLEGAL_ACTION", "%+ILLEGAL_ACTION"}) {
        SCOPED_TRACE(szWord);
        const bool bSecondFouled = szWord[1] == '-';
        // The first player is to move after two moves; a foul of the second is the first player's win.
        const std::string csa = "V3.0\r\nPI\r\n+\r\n+7776FU,T1\r\n-3334FU,T12\r\n+2726FU,T14\r\n-8384FU,T3\r\n" +
                                std::string(szWord) + ",T2\r\n";
        CRecordData rec;
        ASSERT_EQ(ReadCSA(csa, rec), 1) << rec.m_strError;
        const int nWinner = bSecondFouled ? WINNER_SENTE : WINNER_GOTE;
        ASSERT_EQ(rec.m_Moves.size(), 5u);
        EXPECT_EQ(rec.m_nWinner, nWinner);
        EXPECT_EQ(rec.m_Moves.back().m_nSrcOwner, 0);
        EXPECT_EQ(rec.m_Moves.back().m_nStatus, bSecondFouled ? SST_FOUL_WIN : SST_FOUL_LOSS);
        const std::vector<int> times = {1, 12, 15, 15, 17};
        EXPECT_EQ(rec.m_nTime, times);

        CRecordData fromKif, fromKi2, fromCsa;
        std::string kif, ki2, csaAgain;
        WriteKIF(kif, rec);
        EXPECT_NE(kif.find(bSecondFouled ? "まで4手で先手の反則勝ち" : "まで4手で後手の反則勝ち"), std::string::npos) << kif;
        ASSERT_EQ(ReadKIF(kif, fromKif), 1) << fromKif.m_strError;
        EXPECT_EQ(fromKif.m_nWinner, nWinner);
        EXPECT_EQ(fromKif.m_nTime, times);
        WriteKI2(ki2, fromKif, 1);
        ASSERT_EQ(ReadKI2(ki2, fromKi2), 1) << fromKi2.m_strError << "\n" << ki2;
        EXPECT_EQ(fromKi2.m_nWinner, nWinner);
        EXPECT_EQ(fromKi2.m_Moves.back().m_nStatus, rec.m_Moves.back().m_nStatus);
        WriteCSA(csaAgain, fromKif);
        EXPECT_NE(csaAgain.find(bSecondFouled ? "%-ILLEGAL_ACTION,T2" : "%ILLEGAL_MOVE,T2"), std::string::npos);
        ASSERT_EQ(ReadCSA(csaAgain, fromCsa), 1) << fromCsa.m_strError;
        EXPECT_EQ(fromCsa.m_nWinner, nWinner);
        EXPECT_EQ(fromCsa.m_nTime, times);
    }

    // Earlier writings of the second player's foul with the first to move: "反則負け" of the move line
    // with the first player named as the winner, and the KI2 "△反則負け".
    const std::string kifHead = "手合割：平手\r\n手数----指手---------消費時間--\r\n";
    const std::string olderKif = kifHead + "   1 ７六歩(77)   ( 0:01/00:00:01)\r\n   2 ３四歩(33)   ( 0:12/00:00:12)\r\n"
                                           "   3 反則負け   ( 0:03/00:00:15)\r\nまで2手で先手の反則勝ち\r\n";
    const std::string olderKi2 = "手合割：平手\r\n▲７六歩 △３四歩 △反則負け\r\nまで2手で先手の反則勝ち\r\n";
    for (const auto& [bKif, text] : {std::pair{true, olderKif}, std::pair{false, olderKi2}}) {
        CRecordData rec;
        ASSERT_EQ(bKif ? ReadKIF(text, rec) : ReadKI2(text, rec), 1) << rec.m_strError;
        ASSERT_EQ(rec.m_Moves.size(), 3u);
        EXPECT_EQ(rec.m_nWinner, WINNER_SENTE);
        EXPECT_EQ(rec.m_Moves.back().m_nStatus, SST_FOUL_WIN);
        EXPECT_EQ(rec.m_Moves.back().m_nSrcOwner, 0);
    }
}

// A hand-built entry of the side not to move is written as the same result of the side to move.
TEST_F(RecordResults, FoulHeldForTheSideNotToMoveIsWrittenAsTheSameResult)
{
    CRecordData rec = Finished("7g7f 3c3d", SST_FOUL_LOSS);
    rec.m_Moves.back().m_nSrcOwner = 1;  // the second player's foul with the first to move
    for (Format format : {FORMAT_KIF, FORMAT_KI2, FORMAT_CSA, FORMAT_USI}) {
        SCOPED_TRACE(kFormatName[format]);
        const std::string text = Write(format, rec);
        CRecordData back;
        ASSERT_EQ(Read(format, text, back), 1) << back.m_strError << "\n" << text;
        EXPECT_EQ(back.m_nWinner, WINNER_SENTE) << text;
        EXPECT_EQ(back.m_Moves.back().m_nSrcOwner, 0) << text;
    }
}

}  // namespace

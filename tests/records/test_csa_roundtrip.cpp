// CSA texts written and read back: every start position and special word, times and comments come back
// as they were, and a second round trip writes the same text (no comment grows a line).
#include "records/csa.h"
#include "records_test_util.h"

namespace {

// A name for the trace, and the record that is written, read back and written again.
struct CsaRoundTripRow {
    std::string m_strName;
    CRecordData m_Record;
};

// Builds a record on a SFEN start position, with the start index the caller expects it to read
// back as, then adds the USI moves.
CRecordData FromSfen(const std::string& sfen, int nStartIdx, const std::string& usi)
{
    CRecordData record;
    record.Reset();
    EXPECT_TRUE(record.m_StartBoard.InitSFEN(sfen)) << sfen;
    record.m_nStartIdx = nStartIdx;
    AddUsiMoves(record, usi);
    return record;
}

std::vector<CsaRoundTripRow> CsaRoundTripRows()
{
    std::vector<CsaRoundTripRow> rows;
    CRecordData even = MakeRecord(TEAI_HIRATE, "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e");
    even.m_strName[0] = "先手 太郎";
    // The comma and the space must survive in the name, even though a comma on a move line begins
    // its time.
    even.m_strName[1] = "後手, 花子";
    even.m_strEvent = "第1期 テスト戦";
    even.m_strOpening = "相掛かり";
    even.m_strStartTime = "2026/12/13 10:00:00";
    even.m_strEndTime = "2026/12/13 12:34:56";
    even.m_strComment[0] = "対局前の一言";
    even.m_strComment[2] = "二行の\r\nコメント";
    // A comment ending in a line break is written with an extra empty "'*" line, as
    // EvenGameTextHasTheStandardLines shows. Reading must give the break back without lengthening
    // the comment.
    even.m_strComment[3] = "行末で終わる\r\n";
    even.m_strComment[4] = "\r\n";
    // The leading "*" and the ",T5" inside must stay comment text and never be read as a time.
    even.m_strComment[5] = "*星で始まり、,T5 を含む";
    even.m_strComment[6] = "'引用符";
    rows.push_back({"even game with comments", even});
    for (int nTeai = TEAI_KYO; nTeai <= TEAI_KYUMAI; nTeai++) {
        // In a handicap game the second player moves first, hence "3c3d" comes before "7g7f".
        CRecordData handicap = MakeRecord(nTeai, "3c3d 7g7f");
        AddSpecial(handicap, SST_RESIGN);
        rows.push_back({"handicap " + std::to_string(nTeai), handicap});
    }
    CRecordData diagram =
        FromSfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3", TEAI_CURRENT, "2g2f");
    diagram.m_strComment[0] = "局面から";
    rows.push_back({"diagram start of 40 pieces", diagram});
    // Not every piece is placed, so this reads back as TEAI_OTHER, with a gold in the first
    // player's hand and two rooks in the second player's.
    rows.push_back({"mate problem with hands", FromSfen("4k4/9/4P4/9/9/9/9/9/9 b G2r 1", TEAI_OTHER, "G*5b")});
    for (int nStatus = SST_PASS; nStatus <= SST_FOUL_LOSS; nStatus++) {
        CRecordData special = MakeRecord(TEAI_HIRATE, "7g7f 3c3d");
        AddSpecial(special, nStatus);
        special.m_strComment.back() = "summary:終局";
        rows.push_back({"special status " + std::to_string(nStatus), special});
    }
    // The second player's win by the first player's foul, written "%+ILLEGAL_ACTION".
    CRecordData foul = MakeRecord(TEAI_HIRATE, "7g7f");
    AddSpecial(foul, SST_FOUL_WIN);
    // A nonzero time on the closing entry checks that this time, too, is written and read back.
    foul.m_nTime.back() += 3;
    rows.push_back({"win by foul of the second player", foul});
    return rows;
}

void ExpectSameCsaRecord(const CRecordData& got, const CRecordData& want)
{
    EXPECT_EQ(got.m_nStartIdx, want.m_nStartIdx);
    EXPECT_EQ(got.m_StartBoard.GetSFENString(0), want.m_StartBoard.GetSFENString(0));
    ASSERT_EQ(got.m_Moves.size(), want.m_Moves.size());
    for (std::size_t i = 0; i < want.m_Moves.size(); i++) {
        std::string strGot, strWant;
        got.m_Moves[i].GetCSA(strGot);
        want.m_Moves[i].GetCSA(strWant);
        EXPECT_EQ(strGot, strWant) << i;
        EXPECT_EQ(got.m_Moves[i].m_nStatus, want.m_Moves[i].m_nStatus) << i;
        // The owner is compared because a closing word such as %+ILLEGAL_ACTION carries a side.
        EXPECT_EQ(got.m_Moves[i].m_nSrcOwner, want.m_Moves[i].m_nSrcOwner) << i;
        EXPECT_EQ(got.m_nTime[i], want.m_nTime[i]) << i;
    }
    // Comments run from index 0, before the first move, to one after the last move, so the loop
    // includes the move count.
    for (std::size_t k = 0; k <= want.m_Moves.size(); k++)
        EXPECT_EQ(got.Comment(static_cast<int>(k)), want.Comment(static_cast<int>(k))) << k;
    EXPECT_EQ(got.m_strName[0], want.m_strName[0]);
    EXPECT_EQ(got.m_strName[1], want.m_strName[1]);
    EXPECT_EQ(got.m_strEvent, want.m_strEvent);
    EXPECT_EQ(got.m_strOpening, want.m_strOpening);
    EXPECT_EQ(got.m_strStartTime, want.m_strStartTime);
    EXPECT_EQ(got.m_strEndTime, want.m_strEndTime);
}

class CsaRoundTrip : public RecordsTest {};

TEST_F(CsaRoundTrip, EveryRecordReadsBackAsWritten)
{
    for (const CsaRoundTripRow& row : CsaRoundTripRows()) {
        SCOPED_TRACE(row.m_strName);
        std::string text;
        WriteCSA(text, row.m_Record);
        CRecordData read;
        ASSERT_EQ(ReadCSA(text, read), 1) << read.m_strError << "\n" << text;
        ExpectSameCsaRecord(read, row.m_Record);
        EXPECT_EQ(DetectCSA(text), 1);
        // A second write equal to the first shows that reading gives back exactly what writing
        // needs; a comment that grew a line on each pass would fail here.
        std::string again;
        WriteCSA(again, read);
        EXPECT_EQ(again, text);
    }
}

TEST_F(CsaRoundTrip, EvenGameTextHasTheStandardLines)
{
    CRecordData record = MakeRecord(TEAI_HIRATE, "7g7f 3c3d");
    record.m_nTime = {3, 5};
    record.m_strComment[0] = "一言\r\n";
    std::string text;
    WriteCSA(text, record);
    // The first comment's trailing line break becomes an empty "'*" line, and each move's time
    // follows it after ",T".
    EXPECT_NE(text.find("\r\nPI\r\n+\r\n'*一言\r\n'*\r\n+7776FU,T3\r\n-3334FU,T5\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("V2.2\r\n", 0), 0u);
}

TEST_F(CsaRoundTrip, DocumentTextNamesPlayersWithoutNetworkPrefix)
{
    auto doc = MakeDoc();
    CTestFileUi ui;
    doc->m_pFileUi = &ui;
    ASSERT_EQ(doc->LoadKifText(KIF_KIND_CSA, "N+甲\r\nN-乙\r\nPI\r\n+\r\n+7776FU,T2\r\n%TORYO\r\n"), 1);
    // Set after loading, so only the writing sees the network player; the name line must still be
    // "N-乙".
    doc->m_nPlayerKind[1] = PLAYER_TCP_CLIENT;
    std::string text;
    doc->GetCsaText(&text);
    EXPECT_NE(text.find("\r\nN-乙\r\n"), std::string::npos) << text;
    // The closing entry is written with a time, ",T0", even though the loaded %TORYO had none.
    EXPECT_NE(text.find("\r\n+7776FU,T2\r\n%TORYO,T0\r\n"), std::string::npos) << text;
}

}  // namespace

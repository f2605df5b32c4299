// CSA files as game servers and other programs write them, each showing one quirk of real files, loaded
// through the document as the program opens them.
#include "platform/file_io.h"
#include "records/csa.h"
#include "records_test_util.h"

namespace {

struct CsaFixtureRow {
    const char* m_szFile;
    int m_nStartIdx;
    int m_nLastMove;
    int m_nLastStatus;  // m_nStatus of the last entry
    int m_nLastOwner;   // its m_nSrcOwner
    int m_nWinner;
    const char* m_szName0;
    const char* m_szName1;
    int m_nTimeIndex;   // an entry whose cumulative time is checked
    int m_nTime;
    int m_nCommentIndex;
    const char* m_szComment;
};

const CsaFixtureRow kCsaFixtures[] = {
    // A server game: "V2", "$" lines the record does not keep, rating comments before the position,
    // "P1".."P9" rows of the even game, times on the next line, "%KACHI" and a "'summary" line.
    {"csa_server_kachi.csa", TEAI_HIRATE, 5, SST_NYUGYOKU_WIN, 0, WINNER_SENTE, "alpha", "beta", 3, 6, 5,
     "summary:kachi:alpha win:beta lose"},
    // CP932 without an encoding line, "PI82HI22KA" (two-piece handicap), the upper hand first, times
    // after a comma on the move's line.
    {"csa_handicap_pi_cp932.csa", TEAI_NIMAI, 4, SST_RESIGN, 0, WINNER_GOTE, "下手の人", "上手の人", 2, 8, 0, ""},
    // Two records separated by "/": the first is read.
    {"csa_several_records.csa", TEAI_HIRATE, 3, SST_SUSPEND, 0, WINNER_UNKNOWN, "first", "second", 1, 0, 0, ""},
    // V3.0 in CP932 declared by "'CSA encoding=SHIFT_JIS", "'*" comments, a time with a fraction.
    {"csa_v3_encoding_sjis.csa", TEAI_HIRATE, 3, SST_RESIGN, 0, WINNER_GOTE, "先手 太郎", "後手 花子", 0, 10, 1,
     "角道を開ける"},
    // UTF-8 without an encoding line, the even game's rows with the second player to move, several
    // statements on one line, "%+ILLEGAL_ACTION" while the second player is to move: the first player's
    // foul is the second player's win by foul.
    {"csa_utf8_times_next_line.csa", TEAI_CURRENT, 5, SST_FOUL_WIN, 1, WINNER_GOTE, "先手さん", "後手さん", 2, 15,
     0, ""},
};

std::string KifName(const std::string& path) { return path.substr(0, path.size() - 4) + ".kif"; }

class CsaFixtures : public RecordsTest {};

TEST_F(CsaFixtures, RealFileQuirksLoad)
{
    for (const CsaFixtureRow& row : kCsaFixtures) {
        SCOPED_TRACE(row.m_szFile);
        auto doc = MakeDoc();
        CTestFileUi ui;
        doc->m_pFileUi = &ui;
        const std::string path = std::string(TAVRINE_FIXTURES) + "/" + row.m_szFile;
        ASSERT_EQ(doc->LoadKifFile(path.c_str()), 1) << (ui.m_Messages.empty() ? "" : ui.m_Messages[0]);
        EXPECT_EQ(doc->m_nStartIdx, row.m_nStartIdx);
        EXPECT_EQ(doc->m_nLastMove, row.m_nLastMove);
        const CSST& last = doc->m_Kifu[doc->m_nLastMove - 1];
        EXPECT_EQ(last.m_nStatus, row.m_nLastStatus);
        EXPECT_EQ(last.m_nSrcOwner, row.m_nLastOwner);
        EXPECT_EQ(doc->m_strName[0], row.m_szName0);
        EXPECT_EQ(doc->m_strName[1], row.m_szName1);
        EXPECT_EQ(doc->m_nTime[row.m_nTimeIndex], row.m_nTime);
        EXPECT_EQ(doc->m_strComment[row.m_nCommentIndex], row.m_szComment);

        // The winner is the reader's alone; the document does not keep it.
        std::string bytes, text, strError;
        ASSERT_TRUE(ReadFileBytes(path, bytes, &strError));
        ASSERT_TRUE(DecodeCsaBytes(bytes, text, strError)) << strError;
        CRecordData record;
        ASSERT_EQ(ReadCSA(text, record), 1) << record.m_strError;
        EXPECT_EQ(record.m_nWinner, row.m_nWinner);

        // Saving never proposes to overwrite the CSA file with KIF text.
        ui.m_strPath.clear();
        EXPECT_EQ(doc->SaveKifFile(), 0);
        EXPECT_EQ(ui.m_LastSpec.m_strFileName, KifName(path));
    }
}

TEST_F(CsaFixtures, ServerHeaderIsRead)
{
    auto doc = MakeDoc();
    ASSERT_EQ(doc->LoadKifFile((std::string(TAVRINE_FIXTURES) + "/csa_server_kachi.csa").c_str()), 1);
    EXPECT_EQ(doc->m_strEvent, "wdoor+floodgate-300-10F+alpha+beta+20261213090000");
    EXPECT_EQ(doc->m_strStartTime, "2026/12/13 09:00:00");
    EXPECT_EQ(doc->m_strComment[0], "");  // the rating comments come before the position
    EXPECT_EQ(doc->m_History[doc->m_nLastMove].m_nHash != 0, true);
}

TEST_F(CsaFixtures, OtherFormatsProposeTheirKifName)
{
    const struct {
        const char* m_szLoaded;
        const char* m_szProposed;
    } kNames[] = {
        {"/d/game.csa", "/d/game.kif"}, {"/d/game.KI2", "/d/game.kif"}, {"/d/game.ki2u", "/d/game.kif"},
        {"/d/game.kif", "/d/game.kif"}, {"/d/game.kifu", "/d/game.kifu"},
    };
    for (const auto& name : kNames) {
        auto doc = MakeDoc();
        CTestFileUi ui;
        doc->m_pFileUi = &ui;
        doc->m_strFileName = name.m_szLoaded;
        EXPECT_EQ(doc->SaveKifFile(), 0);
        EXPECT_EQ(ui.m_LastSpec.m_strFileName, name.m_szProposed);
    }
}

}  // namespace

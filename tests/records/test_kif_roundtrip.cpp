// Every record the KIF writer produces reads back to the same record.
#include "records/kif.h"
#include "records_test_util.h"

namespace {

struct RoundTripRow {
    const char* m_szName;
    CRecordData (*m_pMake)();
};

// Ten moves with every header filled; the comments exercise line ends: one that is only CR LF, one
// that starts with it, and one that ends with it must each read back exactly. Index 0 is before
// the first move and index 10 is after the last.
CRecordData EvenGame()
{
    // Captures, a promotion, a drop, both kings' moves, a move to the previous move's square.
    CRecordData rec = MakeRecord(TEAI_HIRATE, "7g7f 3c3d 8h2b+ 3a2b B*4e 5a4b 5i6h 2b3c 4e3d 3c3d");
    rec.m_strEvent = "第1期 棋戦: 予選";
    rec.m_strOpening = "角換わり";
    rec.m_strName[0] = "先手 太郎";
    rec.m_strName[1] = "Tavrine_LV12_Ver3.9.0";
    rec.m_strStartTime = "2026/12/13(日) 10:20:30";
    rec.m_strEndTime = "2026/12/13(日) 11:00:01";
    rec.m_strComment[0] = "対局前のコメント\r\n二行目";
    rec.m_strComment[1] = "初手の後";
    rec.m_strComment[2] = "\r\n";  // only a line end
    rec.m_strComment[3] = "\r\n空行の後";
    rec.m_strComment[10] = "最後の局面\r\n";  // ends with a line end
    return rec;
}

CRecordData CurrentBoardDiagram()
{
    // Start index TEAI_CURRENT with a diagram taken from the starting board before any move is
    // added, so the written diagram shows the position before 2g2f.
    CRecordData rec = MakeRecord(TEAI_HIRATE, "");
    rec.m_nStartIdx = TEAI_CURRENT;
    rec.m_strStartDiagram = rec.m_StartBoard.GetBODString(TEAI_CURRENT, 0);
    AddUsiMoves(rec, "2g2f 8c8d");
    return rec;
}

CRecordData MateProblemDiagram()
{
    CRecordData rec;
    rec.Reset();
    // A hand gold and a sparse board; the MochigomaPack check in the loop is what proves the hand
    // survives the diagram.
    EXPECT_TRUE(rec.m_StartBoard.InitSFEN("sfen 4k4/9/4P4/9/9/9/9/9/4K4 b G 1"));
    rec.m_nStartIdx = TEAI_OTHER;
    rec.m_strStartDiagram = rec.m_StartBoard.GetBODString(TEAI_OTHER, 0);
    AddUsiMoves(rec, "G*5b");
    AddSpecial(rec, SST_TSUMI);
    return rec;
}

CRecordData LongGame()
{
    std::string usi;
    // The kings step out and back in a cycle of four, so the sequence stays legal for any length
    // and fills the record to KIFU_MOVE_MAX; the comment at that index sits after the last move.
    for (int i = 0; i < KIFU_MOVE_MAX; i++) {
        static const char* const s_szCycle[4] = {"5i4h ", "5a4b ", "4h5i ", "4b5a "};
        usi += s_szCycle[i % 4];
    }
    CRecordData rec = MakeRecord(TEAI_HIRATE, usi);
    rec.m_strComment[KIFU_MOVE_MAX] = "最後";
    return rec;
}

// A pass in the middle followed by a real move, so the reader must keep going past a special
// entry.
CRecordData WithPass()
{
    CRecordData rec = MakeRecord(TEAI_HIRATE, "7g7f");
    AddSpecial(rec, SST_PASS);
    AddUsiMoves(rec, "2g2f");
    return rec;
}

// Three moves leave the second player to move, so the closing entry of kStatus is that player's.
template <int kStatus>
CRecordData EndsWith()
{
    CRecordData rec = MakeRecord(TEAI_HIRATE, "7g7f 3c3d 2g2f");
    AddSpecial(rec, kStatus);
    return rec;
}

// The side giving the handicap moves first here (5a5b). The two names are written under the
// handicap labels checked in the second test.
template <int kTeai>
CRecordData Handicap()
{
    CRecordData rec = MakeRecord(kTeai, "5a5b 7g7f");
    rec.m_strName[0] = "下手の人";
    rec.m_strName[1] = "上手の人";
    return rec;
}

// One row per record; each builder returns a fresh record, so no case sees another's edits.
const RoundTripRow kRows[] = {
    {"even game", EvenGame},
    {"diagram of the board", CurrentBoardDiagram},
    {"mate problem diagram", MateProblemDiagram},
    {"long game at capacity", LongGame},
    {"pass", WithPass},
    {"resign", EndsWith<SST_RESIGN>},
    {"suspend", EndsWith<SST_SUSPEND>},
    {"impasse", EndsWith<SST_JISHOGI>},
    {"repetition", EndsWith<SST_SENNICHITE>},
    {"mate", EndsWith<SST_TSUMI>},
    {"time loss", EndsWith<SST_TIME_LOSS>},
    {"foul win", EndsWith<SST_FOUL_WIN>},
    {"entering king win", EndsWith<SST_NYUGYOKU_WIN>},
    {"draw", EndsWith<SST_DRAW>},
    {"foul loss", EndsWith<SST_FOUL_LOSS>},
    {"kyo", Handicap<TEAI_KYO>},
    {"migi kyo", Handicap<TEAI_MIGI_KYO>},
    {"kaku", Handicap<TEAI_KAKU>},
    {"hisha", Handicap<TEAI_HISHA>},
    {"hikyo", Handicap<TEAI_HIKYO>},
    {"nimai", Handicap<TEAI_NIMAI>},
    {"yonmai", Handicap<TEAI_YONMAI>},
    {"rokumai", Handicap<TEAI_ROKUMAI>},
    {"hachimai", Handicap<TEAI_HACHIMAI>},
    {"jumai", Handicap<TEAI_JUMAI>},
    {"kyumai", Handicap<TEAI_KYUMAI>},
};

// Special entries are compared by status and owner only. For a move, the capture is compared only
// as whether each m_nGetIndex equals 255, not by its value.
void ExpectSameMove(const CSST& a, const CSST& b, int i)
{
    SCOPED_TRACE(i);
    EXPECT_EQ(a.m_nStatus, b.m_nStatus);
    EXPECT_EQ(a.m_nSrcOwner, b.m_nSrcOwner);
    if (a.m_nStatus != SST_MOVE)
        return;
    EXPECT_EQ(a.m_nSrcKind, b.m_nSrcKind);
    EXPECT_EQ(a.m_nSrcPos, b.m_nSrcPos);
    EXPECT_EQ(a.m_nAfterPos, b.m_nAfterPos);
    EXPECT_EQ(a.m_bSrcNari, b.m_bSrcNari);
    EXPECT_EQ(a.m_bAfterNari, b.m_bAfterNari);
    EXPECT_EQ(a.m_nGetIndex == 255, b.m_nGetIndex == 255);
}

class KifRoundTrip : public RecordsTest {};

TEST_F(KifRoundTrip, WrittenRecordsReadBackUnchanged)
{
    for (const RoundTripRow& row : kRows) {
        SCOPED_TRACE(row.m_szName);
        // Each record is written, read back, and the text must also be detected as KIF.
        const CRecordData rec = row.m_pMake();
        std::string text;
        WriteKIF(text, rec);
        CRecordData back;
        ASSERT_EQ(ReadKIF(text, back), 1) << back.m_strError;
        EXPECT_EQ(DetectKIF(text), 1);
        EXPECT_EQ(back.m_nStartIdx, rec.m_nStartIdx);
        // The hash and the packed hands together cover the starting board of a diagram.
        EXPECT_EQ(back.m_StartBoard.m_nHash, rec.m_StartBoard.m_nHash);
        EXPECT_EQ(back.m_StartBoard.MochigomaPack, rec.m_StartBoard.MochigomaPack);
        ASSERT_EQ(back.m_Moves.size(), rec.m_Moves.size());
        for (std::size_t i = 0; i < rec.m_Moves.size(); i++)
            ExpectSameMove(rec.m_Moves[i], back.m_Moves[i], static_cast<int>(i));
        EXPECT_EQ(back.m_nTime, rec.m_nTime);
        // The bound is inclusive: a record with n entries has n + 1 comment slots, the last one
        // after the final entry.
        for (std::size_t k = 0; k <= rec.m_Moves.size(); k++)
            EXPECT_EQ(back.Comment(static_cast<int>(k)), rec.Comment(static_cast<int>(k))) << k;
        EXPECT_EQ(back.m_strEvent, rec.m_strEvent);
        EXPECT_EQ(back.m_strOpening, rec.m_strOpening);
        EXPECT_EQ(back.m_strName[0], rec.m_strName[0]);
        EXPECT_EQ(back.m_strName[1], rec.m_strName[1]);
        EXPECT_EQ(back.m_strStartTime, rec.m_strStartTime);
        EXPECT_EQ(back.m_strEndTime, rec.m_strEndTime);
        // Lines end with CR LF only.
        EXPECT_EQ(text.find('\n') != std::string::npos, true);
        for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r');
    }
}

// The summary and the words of the written text, as other programs read them.
TEST_F(KifRoundTrip, WriterUsesTheLabelsAndSummaries)
{
    CRecordData rec = EndsWith<SST_RESIGN>();
    std::string text;
    WriteKIF(text, rec);
    EXPECT_NE(text.find("   3 ２六歩(27)   ( 0:03/00:00:04)\r\n"), std::string::npos) << text;
    // The resign entry is numbered 4, yet the summary counts 3 moves: the closing entry is not
    // counted.
    EXPECT_NE(text.find("   4 投了         ( 0:00/00:00:02)\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nまで3手で先手の勝ち\r\n"), std::string::npos);

    // The same text is passed to WriteKIF again; only finds are checked, so the lines must simply
    // be present.
    rec = Handicap<TEAI_KYUMAI>();
    AddSpecial(rec, SST_SENNICHITE);
    WriteKIF(text, rec);
    EXPECT_NE(text.find("手合割：九枚落ち\r\n"), std::string::npos);
    EXPECT_NE(text.find("下手：下手の人\r\n上手：上手の人\r\n"), std::string::npos);
    // Nine-piece handicap plus two moves, then repetition: the summary says 2 moves and names no
    // winner.
    EXPECT_NE(text.find("まで2手で千日手\r\n"), std::string::npos);
}

}  // namespace

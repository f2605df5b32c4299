// KI2 texts: what the writer produces reads back to the same moves, the relative words pick the piece
// they name, and the layout other programs expect (six moves a line, comments, the summary).
#include <random>

#include "records/ki2.h"
#include "records_test_util.h"

namespace {

// Each row names a factory rather than a record, so every pass builds a new record from the same
// code and no pass can see changes left by the one before.
struct Ki2RoundTripRow {
    const char* m_szName;
    CRecordData (*m_pMake)();
};

// In a move list, the reading of 同 depends on the square of the move just before it. 3a2b
// recaptures on the square where 8h2b+ promoted, and the final 3c3d recaptures on 3d after 4e3d.
// The move list also drops the captured bishop with B*4e.
CRecordData Ki2EvenGame()
{
    // Captures, promotions, a drop, both kings, 同 with a one- and a two-character piece name.
    CRecordData rec = MakeRecord(TEAI_HIRATE, "7g7f 3c3d 8h2b+ 3a2b B*4e 5a4b 5i6h 2b3c 4e3d 3c3d 2g2f 8c8d");
    rec.m_strName[0] = "先手 太郎";
    rec.m_strName[1] = "Tavrine_LV12_Ver3.9.0";
    rec.m_strEvent = "第1期 棋戦";
    rec.m_strOpening = "角換わり";
    rec.m_strStartTime = "2026/12/13(日) 10:20:30";
    // Comment slot 0 is the game comment and slot k follows move k. With 12 moves, slot 12 is the
    // last position, and the CR LF inside the comments checks that multi-line comments survive.
    rec.m_strComment[0] = "対局前\r\n二行目";
    rec.m_strComment[1] = "初手の後";
    rec.m_strComment[3] = "二行の\r\nコメント";
    rec.m_strComment[12] = "最後の局面";
    return rec;
}

// The SFEN has gote to move at ply 2, so the record starts from a diagram with the second player
// moving first. The reader must rebuild that side and the hands from the BOD text alone.
CRecordData Ki2CurrentBoardDiagram()
{
    CRecordData rec;
    rec.Reset();
    EXPECT_TRUE(rec.m_StartBoard.InitSFEN("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"));
    rec.m_nStartIdx = TEAI_CURRENT;
    rec.m_strStartDiagram = rec.m_StartBoard.GetBODString(TEAI_CURRENT, 0);
    AddUsiMoves(rec, "3c3d 2g2f");
    return rec;
}

// A record with names but no moves must still be written and read back, although DetectKI2 gives 0
// for it.
CRecordData NoMoves()
{
    CRecordData rec = MakeRecord(TEAI_HIRATE, "");
    rec.m_strName[0] = "甲";
    rec.m_strName[1] = "乙";
    return rec;
}

const Ki2RoundTripRow kKi2Rows[] = {
    {"even game", Ki2EvenGame},
    {"no moves", NoMoves},
    {"handicap, no moves", [] { return MakeRecord(TEAI_HISHA, ""); }},
    {"mate problem, no moves", [] {
         CRecordData rec = MateProblemDiagram();
         rec.m_Moves.clear();
         rec.m_nTime.clear();
         // After the moves and times are cleared, only slot 0 is kept. That leaves one comment
         // slot, which is what a moveless record has and what the comparison loop reads.
         rec.m_strComment.resize(1);
         return rec;
     }},
    {"diagram of the board", Ki2CurrentBoardDiagram},
    {"mate problem diagram", MateProblemDiagram},
    {"pass", WithPass},
    {"resign", EndsWith<SST_RESIGN>},
    {"suspend", EndsWith<SST_SUSPEND>},
    {"impasse", EndsWith<SST_JISHOGI>},
    {"repetition", EndsWith<SST_SENNICHITE>},
    {"time loss", EndsWith<SST_TIME_LOSS>},
    {"foul win", EndsWith<SST_FOUL_WIN>},
    {"entering king win", EndsWith<SST_NYUGYOKU_WIN>},
    {"draw", EndsWith<SST_DRAW>},
    {"foul loss", EndsWith<SST_FOUL_LOSS>},
    {"kaku", Handicap<TEAI_KAKU>},
    {"rokumai", Handicap<TEAI_ROKUMAI>},
    {"kyumai", Handicap<TEAI_KYUMAI>},
};

// Compares a record with what ReadKI2 makes of its text. The start is compared by hash and packed
// hands, the moves one by one, times as all zero, and comments either equal or all empty when
// bComment is 0. The header fields are compared too.
void ExpectSameKi2Record(const CRecordData& rec, const std::string& text, int bComment)
{
    CRecordData back;
    ASSERT_EQ(ReadKI2(text, back), 1) << back.m_strError << "\n" << text;
    // A record without moves has no line for the paste detector to recognise.
    EXPECT_EQ(DetectKI2(text), rec.m_Moves.empty() ? 0 : 1);
    EXPECT_EQ(back.m_nStartIdx, rec.m_nStartIdx);
    EXPECT_EQ(back.m_StartBoard.m_nHash, rec.m_StartBoard.m_nHash);
    EXPECT_EQ(back.m_StartBoard.MochigomaPack, rec.m_StartBoard.MochigomaPack);
    ASSERT_EQ(back.m_Moves.size(), rec.m_Moves.size()) << text;
    for (std::size_t i = 0; i < rec.m_Moves.size(); i++)
        ExpectSameMove(rec.m_Moves[i], back.m_Moves[i], static_cast<int>(i));
    // KI2 has no times; the game comment comes back with the move comments.
    EXPECT_EQ(back.m_nTime, std::vector<int>(rec.m_Moves.size(), 0));
    // The loop runs through size() inclusive because there are moves+1 comment slots. For example,
    // 12 moves give slots 0 to 12.
    for (std::size_t k = 0; k <= rec.m_Moves.size(); k++)
        EXPECT_EQ(back.Comment(static_cast<int>(k)), bComment ? rec.Comment(static_cast<int>(k)) : "") << k;
    EXPECT_EQ(back.m_strEvent, rec.m_strEvent);
    EXPECT_EQ(back.m_strOpening, rec.m_strOpening);
    EXPECT_EQ(back.m_strName[0], rec.m_strName[0]);
    EXPECT_EQ(back.m_strName[1], rec.m_strName[1]);
    EXPECT_EQ(back.m_strStartTime, rec.m_strStartTime);
    // Each LF must follow a CR. The i > 0 test keeps a leading LF from reading before the text.
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r');
}

class Ki2RoundTrip : public RecordsTest {};

TEST_F(Ki2RoundTrip, WrittenRecordsReadBackUnchanged)
{
    for (const Ki2RoundTripRow& row : kKi2Rows) {
        // Each row is written twice, without and then with comments, and the record is rebuilt for
        // each pass.
        for (int bComment = 0; bComment <= 1; bComment++) {
            SCOPED_TRACE(std::string(row.m_szName) + (bComment ? " with comments" : ""));
            const CRecordData rec = row.m_pMake();
            std::string text;
            WriteKI2(text, rec, bComment);
            ExpectSameKi2Record(rec, text, bComment);
        }
    }
}

// Random legal games put every relative word the writer chooses to the reader: the text must name the
// very piece that moved, drops and promotions included.
TEST_F(Ki2RoundTrip, RandomGamesReadBackUnchanged)
{
    // The fixed seed makes a failing game repeat exactly. The run is 60 games of at most 160
    // plies, and a game stops early when no legal move is left.
    std::mt19937 rng(17);
    for (int game = 0; game < 60; game++) {
        SCOPED_TRACE(game);
        CRecordData rec = MakeRecord(TEAI_HIRATE, "");
        CBoard board = rec.m_StartBoard;
        for (int ply = 0; ply < 160; ply++) {
            const std::vector<CSST> legal = LegalMoves(board);
            if (legal.empty())
                break;
            PlayMove(rec, board, legal[rng() % legal.size()]);
        }
        // Moves were added without comment slots, so this sizes the vector to moves+1 to match the
        // empty comments that ExpectSameKi2Record expects when bComment is 0.
        rec.m_strComment.resize(rec.m_Moves.size() + 1);
        std::string text;
        WriteKI2(text, rec, 0);
        ExpectSameKi2Record(rec, text, 0);
        // Stops at the first failing game so that one fault does not repeat through the remaining
        // games.
        if (HasFailure())
            break;
    }
}

// One move text on a position: the piece the words name, or an error.
TEST_F(Ki2RoundTrip, RelativeWordsPickThePiece)
{
    struct MoveRow {
        const char* m_szSfen;
        const char* m_szText;
        const char* m_szUsi;  // the move read; empty: an error
    };
    // Right and left are taken from the mover's side. With golds on 6i and 4i, 右 is 4i for sente,
    // while gote's 右 with golds on 6a and 4a is 6a. A bare 金 that two golds can reach is refused,
    // and so is 上 when all three silvers move up. A bishop both on the board and in hand moves by
    // board unless 打 is written. Wrong side marks, ASCII digits, trailing junk and words that no
    // piece fits are errors.
    const MoveRow kMoves[] = {
        {"4k4/9/9/9/9/9/9/9/3GKG3 b - 1", "▲５八金右", "4i5h"},
        {"4k4/9/9/9/9/9/9/9/3GKG3 b - 1", "▲５八金左", "6i5h"},
        {"4k4/9/9/9/9/9/9/9/3GKG3 b - 1", "▲５八金", ""},
        {"4k4/9/9/9/9/9/9/3SSS3/4K4 b - 1", "▲５七銀直", "5h5g"},
        {"4k4/9/9/9/9/9/9/3SSS3/4K4 b - 1", "▲５七銀右", "4h5g"},
        {"4k4/9/9/9/9/9/9/3SSS3/4K4 b - 1", "▲５七銀上", ""},
        {"4k4/9/9/9/9/9/9/5G3/3KG4 b - 1", "▲５八金寄", "4h5h"},
        {"4k4/9/9/9/9/9/9/5G3/3KG4 b - 1", "▲５八金上", "5i5h"},
        {"4k4/9/9/9/9/9/4G4/9/3KG4 b - 1", "▲５八金引", "5g5h"},
        {"4k4/9/9/9/9/9/4G4/9/3KG4 b - 1", "▲５八金行", "5i5h"},
        {"3gkg3/9/9/9/9/9/9/9/4K4 w - 1", "△５二金右", "6a5b"},
        {"3gkg3/9/9/9/9/9/9/9/4K4 w - 1", "▽５二金左", "4a5b"},
        {"4k4/9/9/9/9/9/9/9/4K4 b B 1", "▲５五角", "B*5e"},
        {"4k4/9/9/9/9/9/9/1B7/4K4 b B 1", "▲５五角", "8h5e"},
        {"4k4/9/9/9/9/9/9/1B7/4K4 b B 1", "▲５五角打", "B*5e"},
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "▲５五角", ""},
        {"4k4/9/9/9/9/9/9/1B7/4K4 b - 1", "▲５五角引", ""},
        {"4k4/9/9/9/9/9/9/1B7/4K4 b - 1", "△５五角", ""},
        {"4k4/9/9/9/9/9/9/1B7/4K4 b - 1", "▲55角", ""},
        {"4k4/9/9/9/9/9/9/1B7/4K4 b - 1", "▲５五角ｘ", ""},
        {"4k4/9/9/3B5/9/9/9/9/4K4 b - 1", "▲３一角成", "6d3a+"},
        {"4k4/9/9/3B5/9/9/9/9/4K4 b - 1", "▲３一角不成　", "6d3a"},
    };
    for (const MoveRow& row : kMoves) {
        SCOPED_TRACE(std::string(row.m_szSfen) + " " + row.m_szText);
        CBoard board{};
        ASSERT_TRUE(board.InitSFEN(std::string("sfen ") + row.m_szSfen));
        CSST sst;
        // A result of 0 is a move read into sst and 1 is an error.
        const int nResult = ParseKi2Move(row.m_szText, sst, board, nullptr);
        // An empty expected USI marks a row whose text must be refused.
        if (*row.m_szUsi == '\0') {
            EXPECT_EQ(nResult, 1);
            continue;
        }
        ASSERT_EQ(nResult, 0);
        std::string usi;
        sst.GetUSI(usi);
        EXPECT_EQ(usi, row.m_szUsi);
    }
}

// Six moves a line, a comment ends its line, "同" with and without the blank, the summary.
TEST_F(Ki2RoundTrip, LayoutAndSameSquare)
{
    // Seven moves and then a resignation, so sente made the last move and the summary names sente
    // as the winner after 7 moves.
    CRecordData rec = MakeRecord(TEAI_HIRATE, "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 2e2d");
    AddSpecial(rec, SST_RESIGN);
    std::string text;
    WriteKI2(text, rec, 1);
    // Each move takes a fixed width, the move text padded with blanks, and six of them fill a
    // line. The resignation is padded like a move, and the summary line follows.
    EXPECT_NE(text.find("\r\n▲７六歩    △３四歩    ▲２六歩    △８四歩    ▲２五歩    △８五歩    \r\n"
                        "▲２四歩    △投了      \r\nまで7手で先手の勝ち\r\n"),
              std::string::npos)
        << text;
    // KI2 text has no KIF move-list header, and it opens with the program's comment line.
    EXPECT_EQ(text.find("手数----"), std::string::npos);
    EXPECT_EQ(text.rfind("* ----  Tavrine V", 0), 0u);

    // A move comment ends its line early. The comment line follows it, and the next line carries
    // on with the move after.
    rec.m_strComment[2] = "二手目";
    WriteKI2(text, rec, 1);
    EXPECT_NE(text.find("▲７六歩    △３四歩    \r\n*二手目\r\n▲２六歩"), std::string::npos) << text;
    WriteKI2(text, rec, 0);
    EXPECT_EQ(text.find("二手目"), std::string::npos);

    // Both forms of 同, with a full-width blank and without, must read as the silver recapturing on
    // 2b where the bishop promoted.
    for (const char* szSame : {"△同　銀", "△同銀"}) {
        CRecordData back;
        ASSERT_EQ(ReadKI2(std::string("▲７六歩 △３四歩 ▲２二角成 ") + szSame + "\r\n", back), 1) << back.m_strError;
        ASSERT_EQ(back.m_Moves.size(), 4u);
        std::string usi;
        back.m_Moves[3].GetUSI(usi);
        EXPECT_EQ(usi, "3a2b");
    }
}

// An even-game position given as a diagram is written without it and reads back as the even game.
TEST_F(Ki2RoundTrip, EvenGameDiagramIsNotWritten)
{
    // An even-game board given as a diagram is written without the diagram and reads back as
    // TEAI_HIRATE, not as TEAI_CURRENT.
    CRecordData rec = MakeRecord(TEAI_HIRATE, "7g7f");
    rec.m_nStartIdx = TEAI_CURRENT;
    rec.m_strStartDiagram = rec.m_StartBoard.GetBODString(TEAI_CURRENT, 0);
    std::string text;
    WriteKI2(text, rec, 0);
    EXPECT_EQ(text.find("後手の持駒"), std::string::npos) << text;
    CRecordData back;
    ASSERT_EQ(ReadKI2(text, back), 1) << back.m_strError;
    EXPECT_EQ(back.m_nStartIdx, TEAI_HIRATE);
}

}  // namespace

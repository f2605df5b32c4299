// Position texts: BOD, CSA and SFEN readers and writers, the stored handicap set-ups, start-position
// recognition, the symmetry test, bad texts and a bounded fuzz run of the three readers.
#include <functional>
#include <iterator>
#include <vector>

#include "board/board_text.h"
#include "board_text_test_util.h"

namespace {

// Empty fixture: the helpers used unqualified below (TakeLog, MuteLog, SameRecord, MakePos,
// MakeKomaCode) come from BoardTextTest or board_text_test_util.h. Each test that expects log
// lines drains them with TakeLog, so later checks see only their own lines.
class BoardTextFormatTest : public BoardTextTest {};

// The exact diagram GetBODString(TEAI_HIRATE, 1) writes for the even game at ply 0. It uses CR LF
// line ends, a 'v' before a piece marks it as the second player's, and no ply or side line follows
// the last hand line. Many bad texts below are built from it by Replace.
const char* const kEvenBOD =
    "後手の持駒：なし\r\n"
    "  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n"
    "+---------------------------+\r\n"
    "|v香v桂v銀v金v玉v金v銀v桂v香|一\r\n"
    "| ・v飛 ・ ・ ・ ・ ・v角 ・|二\r\n"
    "|v歩v歩v歩v歩v歩v歩v歩v歩v歩|三\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\r\n"
    "| 歩 歩 歩 歩 歩 歩 歩 歩 歩|七\r\n"
    "| ・ 角 ・ ・ ・ ・ ・ 飛 ・|八\r\n"
    "| 香 桂 銀 金 玉 金 銀 桂 香|九\r\n"
    "+---------------------------+\r\n"
    "先手の持駒：なし\r\n";

// The exact CSA text for the even game: rows P1 to P9 with three characters per cell (a sign and a
// name, or " * "), empty hand lines P+ and P-, then "+" for the first player to move. It uses LF
// only.
const char* const kEvenCSA =
    "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\n"
    "P2 * -HI *  *  *  *  * -KA * \n"
    "P3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
    "P4 *  *  *  *  *  *  *  *  * \n"
    "P5 *  *  *  *  *  *  *  *  * \n"
    "P6 *  *  *  *  *  *  *  *  * \n"
    "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\n"
    "P8 * +KA *  *  *  *  * +HI * \n"
    "P9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n"
    "P+\n"
    "P-\n"
    "+\n";

// A diagram with only the two kings, and the hand lines given.
std::string KingsOnlyBOD(const std::string& secondHand, const std::string& firstHand)
{
    // The second player's hand line comes first, as the writer puts it.
    std::string text = "後手の持駒：" + secondHand + "\r\n";
    for (int rank = 1; rank <= 9; rank++) {
        // Only ranks one and nine carry a rank numeral after the frame. The middle rows have none,
        // and there are no file-number or frame lines, so the reader must accept a diagram without
        // them. The king sits in the fifth cell, which is file 5, since cells run from file 9 to
        // file 1.
        if (rank == 1)
            text += "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\r\n";
        else if (rank == 9)
            text += "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\r\n";
        else
            text += "| ・ ・ ・ ・ ・ ・ ・ ・ ・|\r\n";
    }
    return text + "先手の持駒：" + firstHand + "\r\n";
}

// The nine CSA rows with only the two kings (short rows: the cells after the last piece are empty).
std::string KingsOnlyCSA()
{
    std::string text;
    for (int rank = 1; rank <= 9; rank++) {
        // Rank 1 gives "P1 *  *  *  * -OU": four empty cells, then the king in the fifth cell
        // (file 5). The middle rows are just "P2" to "P8" with nothing after them.
        text += "P" + std::to_string(rank);
        text += rank == 1 ? " *  *  *  * -OU\n" : rank == 9 ? " *  *  *  * +OU\n" : "\n";
    }
    return text;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Replaces only the first occurrence. A missing pattern fails the current test, printing the
    // pattern, but the text comes back unchanged so the test can go on. Calling it twice with the
    // same pattern therefore edits the first two matches in turn.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not matched again. For "\n" to "\r\n", a match at index i makes the next search start at i +
    // 2, past the new LF.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Compares hash, side to move, packed hands, piece count, the board array and the hand counts byte
// for byte. It does not compare the ply (m_nTesu) or the order of m_Koma, so callers check the ply
// themselves where it should survive.
void ExpectSamePosition(const CBoard& got, const CBoard& want)
{
    EXPECT_EQ(got.m_nHash, want.m_nHash);
    EXPECT_EQ(got.m_nSide, want.m_nSide);
    EXPECT_EQ(got.MochigomaPack, want.MochigomaPack);
    EXPECT_EQ(got.m_nKomaNum, want.m_nKomaNum);
    EXPECT_EQ(std::memcmp(got.BoardInfo, want.BoardInfo, sizeof(got.BoardInfo)), 0);
    EXPECT_EQ(std::memcmp(got.m_nMochigomaNum, want.m_nMochigomaNum, sizeof(got.m_nMochigomaNum)), 0);
}

// Lets table-driven cases name the reader they feed.
enum Reader { BOD, CSA, SFEN };

int Read(CBoard& board, Reader reader, const std::string& text, std::string* pError = nullptr)
{
    // Each reader returns 1 when it accepts the text and 0 when it refuses it. pError, when given,
    // receives the reason. Any value other than BOD or CSA goes to the SFEN reader.
    switch (reader) {
    case BOD:
        return board.Init(text, pError);
    case CSA:
        return board.InitCSA(text, pError);
    default:
        return board.InitSFEN(text, pError);
    }
}

// The even game, every handicap set-up and a set of random positions.
std::vector<CBoard> SamplePositions(int nRandom, unsigned seed)
{
    std::vector<CBoard> positions;
    // One board is reused for every entry. push_back stores a copy, so each later Init or random
    // position does not disturb the entries already stored.
    CBoard board{};
    EXPECT_EQ(board.InitHirate(), 1);
    positions.push_back(board);
    // Loads each handicap from its stored diagram rather than InitTeai, because TEAI_KYUMAI has no
    // set-up by index.
    for (int nTeai = TEAI_KYO; nTeai <= TEAI_KYUMAI; nTeai++) {
        EXPECT_EQ(board.Init(GetTeaiBOD(nTeai)), 1) << nTeai;
        positions.push_back(board);
    }
    // A fixed seed makes the random positions the same on every run.
    std::mt19937 rng(seed);
    // The even game plus the eleven handicaps TEAI_KYO to TEAI_KYUMAI make the 12.
    // SamplePositions(200, 77) therefore returns 212 boards.
    while (static_cast<int>(positions.size()) < 12 + nRandom) {
        EXPECT_EQ(MakeRandomPosition(board, rng), 1);
        positions.push_back(board);
    }
    return positions;
}

TEST_F(BoardTextFormatTest, WritersGiveTheExactTextsOfTheEvenGameAndAHandicap)
{
    CBoard board{};
    ASSERT_EQ(board.InitHirate(), 1);
    EXPECT_EQ(board.GetBODString(TEAI_HIRATE, 1), kEvenBOD) << "no ply line at ply 0";
    EXPECT_EQ(board.GetCSAString(1), kEvenCSA);
    EXPECT_EQ(board.GetSFENString(1), "startpos");

    ASSERT_EQ(board.InitTeai(TEAI_NIMAI), 1);
    // In a handicap the second player ("w") moves first. The rank-two field "9" shows the rook and
    // bishop removed. With the flag 0 the move number is 1.
    EXPECT_EQ(board.GetSFENString(0), "sfen lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
    // The writers print whatever ply the field holds. The SFEN move number is ply + 1, so 10 gives
    // 11.
    board.m_nTesu = 10;
    EXPECT_EQ(board.GetSFENString(1), "sfen lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 11");
    // The first row line is 29 characters plus its LF, hence 30.
    EXPECT_EQ(board.GetCSAString(1).substr(0, 30), "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\n");
    // The side line "-" comes before the ply line "N10".
    EXPECT_NE(board.GetCSAString(1).find("\n-\nN10\n"), std::string::npos);

    const std::string bod = board.GetBODString(TEAI_NIMAI, 1);
    // With a handicap index the hand lines take the handicap labels in place of the even-game
    // ones.
    EXPECT_EQ(bod.substr(0, bod.find("\r\n")), "上手の持駒：なし");
    EXPECT_NE(bod.find("| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\r\n"), std::string::npos);
    // After the first player's hand line come the ply line, a blank line, and then the side line.
    EXPECT_NE(bod.find("下手の持駒：なし\r\n手数＝10 まで\r\n\r\n上手番\r\n"), std::string::npos);
    // The 18 bytes are six full-width characters of three UTF-8 bytes each. TEAI_OTHER gives the
    // handicap labels, while TEAI_CURRENT gives the even-game labels for this board.
    EXPECT_EQ(board.GetBODString(TEAI_OTHER, 0).substr(0, 18), "上手の持駒：");
    EXPECT_EQ(board.GetBODString(TEAI_CURRENT, 0).substr(0, 18), "後手の持駒：");

    // Hands: every kind in order with its count, "十" and "十一".."十八" beyond nine.
    ASSERT_EQ(board.Init(KingsOnlyBOD("飛二　角　金四　", "歩十八　銀　桂十")), 0) << "ten knights are too many";
    TakeLog();
    ASSERT_EQ(board.Init(KingsOnlyBOD("飛二　角　金四　桂三　", "角　歩十一　")), 1);
    const std::string hands = board.GetBODString(TEAI_HIRATE, 0);
    // The writer keeps the kind order and the full-width blank after each entry, writing a count
    // only above one.
    EXPECT_EQ(hands.substr(0, hands.find("\r\n")), "後手の持駒：飛二　角　金四　桂三　");
    EXPECT_NE(hands.find("先手の持駒：角　歩十一　\r\n"), std::string::npos);
    // In SFEN the first player's hand is upper case and comes first. Each count precedes its
    // letter and may take two digits (11P). The order runs rook, bishop, gold, knight, so the
    // second player's hand reads "2rb4g3n".
    EXPECT_EQ(board.GetSFENString(0), "sfen 4k4/9/9/9/9/9/9/9/4K4 b B11P2rb4g3n 1");
    // Each CSA hand entry is "00" plus a name, bishop before pawns. Only the start of the line is
    // checked.
    EXPECT_NE(board.GetCSAString(0).find("P+00KA00FU"), std::string::npos);
}

TEST_F(BoardTextFormatTest, EveryFormatRoundTripsTheEvenGameHandicapsAndRandomPositions)
{
    const std::vector<CBoard> positions = SamplePositions(200, 77);
    for (std::size_t n = 0; n < positions.size(); n++) {
        SCOPED_TRACE(n);
        const CBoard& want = positions[n];
        CBoard got{};
        // The wording index only changes labels. Whichever one the writer used, the reader must
        // get back the same position and ply.
        for (int nTeai : {TEAI_HIRATE, TEAI_KYO, TEAI_OTHER}) {
            const std::string bod = want.GetBODString(nTeai, 1);
            ASSERT_EQ(got.Init(bod), 1) << bod;
            ExpectSamePosition(got, want);
            EXPECT_EQ(got.m_nTesu, want.m_nTesu);
        }
        // With flag 0 no ply line is written, so the ply reads back as 0.
        ASSERT_EQ(got.Init(want.GetBODString(TEAI_HIRATE, 0)), 1);
        EXPECT_EQ(got.m_nTesu, 0);

        const std::string csa = want.GetCSAString(1);
        ASSERT_EQ(got.InitCSA(csa), 1) << csa;
        ExpectSamePosition(got, want);
        EXPECT_EQ(got.m_nTesu, want.m_nTesu);

        const std::string sfen = want.GetSFENString(1);
        // The reader takes the "position" prefix and does not apply the moves after "moves", so
        // the position equals want's and not the one after 7g7f.
        ASSERT_EQ(got.InitSFEN("position " + sfen + " moves 7g7f"), 1) << sfen;
        ExpectSamePosition(got, want);
        // "startpos" carries no move number, so the read ply is not compared.
        if (sfen != "startpos") {
            EXPECT_EQ(got.m_nTesu, want.m_nTesu);
        }
        // The flag is set only when the text says "startpos". An explicit SFEN of the same layout
        // leaves it 0.
        EXPECT_EQ(got.m_bHirateStart, sfen == "startpos" ? 1 : 0);
        // An accepted text must not write to the log.
        EXPECT_EQ(TakeLog(), "");
    }
}

TEST_F(BoardTextFormatTest, StoredHandicapTextsAreTheWritersOwnAndSetUpTheRightPieces)
{
    // Pieces of the second player left on the board, by index; and a square that tells the two
    // one-lance handicaps and the nine-piece handicap apart.
    struct Case {
        int nTeai;
        // Because the first player keeps all 20 pieces in every handicap, this count alone fixes
        // m_nKomaNum. For example, TEAI_NIMAI keeps 18, which is 20 less the rook and bishop.
        int nSecondPieces;
        int nEmpty;     // a square the handicap clears
        int nOccupied;  // a square it keeps
    };
    // MakePos takes the file, then the rank. MakePos(1, 1) is the square 1一, where TEAI_KYO
    // removes a lance, while 9一 keeps its lance.
    const Case cases[] = {
        {TEAI_KYO, 19, MakePos(1, 1), MakePos(9, 1)},      {TEAI_MIGI_KYO, 19, MakePos(9, 1), MakePos(1, 1)},
        {TEAI_KAKU, 19, MakePos(2, 2), MakePos(8, 2)},     {TEAI_HISHA, 19, MakePos(8, 2), MakePos(2, 2)},
        {TEAI_HIKYO, 18, MakePos(1, 1), MakePos(2, 2)},    {TEAI_NIMAI, 18, MakePos(8, 2), MakePos(1, 1)},
        {TEAI_YONMAI, 16, MakePos(9, 1), MakePos(2, 1)},   {TEAI_ROKUMAI, 14, MakePos(2, 1), MakePos(3, 1)},
        {TEAI_HACHIMAI, 12, MakePos(7, 1), MakePos(6, 1)}, {TEAI_JUMAI, 10, MakePos(4, 1), MakePos(5, 1)},
        {TEAI_KYUMAI, 11, MakePos(6, 1), MakePos(4, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTeai);
        CBoard board{};
        ASSERT_EQ(board.Init(GetTeaiBOD(c.nTeai)), 1);
        // Every stored handicap starts at ply 0 with the second player to move, and is not marked
        // as read from "startpos".
        EXPECT_EQ(board.m_nSide, 1);
        EXPECT_EQ(board.m_nTesu, 0);
        EXPECT_EQ(board.m_bHirateStart, 0);
        int nSecond = 0;
        // Summing m_nOwner counts the second player's pieces, given that the owner is 0 or 1.
        for (int i = 0; i < board.m_nKomaNum; i++)
            nSecond += board.m_Koma[i].m_nOwner;
        EXPECT_EQ(nSecond, c.nSecondPieces);
        EXPECT_EQ(board.m_nKomaNum, 20 + c.nSecondPieces);
        EXPECT_EQ(board.BoardInfo[c.nEmpty], SQ_EMPTY);
        EXPECT_NE(board.BoardInfo[c.nOccupied], SQ_EMPTY);
        // Each stored diagram is byte for byte what the writer produces with the even-game wording
        // and no ply line.
        EXPECT_EQ(board.GetBODString(TEAI_HIRATE, 0), GetTeaiBOD(c.nTeai));

        CBoard fromCSA{};
        ASSERT_EQ(fromCSA.InitCSA(GetTeaiCSA(c.nTeai)), 1);
        ExpectSamePosition(fromCSA, board);
        const std::string& csa = GetTeaiCSA(c.nTeai);
        // The stored CSA texts use CR LF and end in the side line "-" without a final line end.
        EXPECT_EQ(csa.substr(csa.size() - 3), "\r\n-");
    }
    // Index 0 (the even game), an index past the table, and a negative index all give an empty
    // text.
    EXPECT_EQ(GetTeaiBOD(TEAI_HIRATE), "");
    EXPECT_EQ(GetTeaiBOD(12), "");
    EXPECT_EQ(GetTeaiCSA(-1), "");
}

TEST_F(BoardTextFormatTest, StartPositionsAreRecognisedByIndexWhateverThePly)
{
    for (int nTeai = TEAI_HIRATE; nTeai <= TEAI_KYUMAI; nTeai++) {
        SCOPED_TRACE(nTeai);
        CBoard board{};
        // The nine-piece handicap has no set-up by index; it is only read from its diagram.
        const int nResult = nTeai == TEAI_KYUMAI ? board.Init(GetTeaiBOD(nTeai)) : board.InitTeai(nTeai);
        ASSERT_EQ(nResult, 1);
        // Recognition ignores the ply: it still matches at ply 31.
        EXPECT_EQ(board.GetTeaiIndex(), nTeai);
        board.m_nTesu = 31;
        EXPECT_EQ(board.GetTeaiIndex(), nTeai);
        // The same layout with the other side to move is not a start position, so the index
        // becomes -1.
        ASSERT_EQ(board.ToggleSide(), 1);
        EXPECT_EQ(board.GetTeaiIndex(), -1);
    }
    EXPECT_EQ(TakeLog(), "");

    // The same board as 角落ち but the bishop in the second player's hand: only that hand differs.
    CBoard board{};
    ASSERT_EQ(board.InitTeai(TEAI_KAKU), 1);
    // Appends a bishop for the second player's hand straight to the piece list, raising the count
    // from 39 to 40. InitFromKoma then rebuilds the board array, hands and hash from that list.
    board.m_Koma[board.m_nKomaNum++].Set(KIND_KAKU, 1, POS_HAND, 0);
    ASSERT_EQ(board.InitFromKoma(), 1);
    EXPECT_EQ(board.GetTeaiIndex(), -1);
    // EqualsText reads the diagram and compares positions, so a differing hand, or a text that
    // does not read at all, both give 0. The unreadable text logs, hence TakeLog below.
    EXPECT_EQ(board.EqualsText(GetTeaiBOD(TEAI_KAKU)), 0);
    EXPECT_EQ(board.EqualsText("not a diagram"), 0);
    TakeLog();

    for (int nTeai : {static_cast<int>(TEAI_KYUMAI), 12, -1, -2}) {
        SCOPED_TRACE(nTeai);
        CBoard before{};
        ASSERT_EQ(before.InitHirate(), 1);
        CBoard after;
        // The board is copied byte for byte, so SameRecord can show that a refused InitTeai left
        // every field alone.
        std::memcpy(&after, &before, sizeof(CBoard));
        EXPECT_EQ(after.InitTeai(nTeai), 0);
        bool bErrorColour = false;
        // An unsupported index is refused with exactly one log line in the error colour.
        EXPECT_EQ(TakeLog(&bErrorColour), "指定の手合が想定外\r\n");
        EXPECT_TRUE(bErrorColour);
        EXPECT_TRUE(SameRecord(after, before));
    }
}

TEST_F(BoardTextFormatTest, SymmetryNeedsMirroredPiecesEqualHandsAndEqualNumbers)
{
    CBoard board{};
    ASSERT_EQ(board.InitHirate(), 1);
    // The even game maps onto itself under a half-turn with owners swapped.
    EXPECT_EQ(board.IsSymmetric(), 1);
    ASSERT_EQ(board.InitTeai(TEAI_KYO), 1);
    // The lance handicap breaks the match: one side lacks a lance the other has.
    EXPECT_EQ(board.IsSymmetric(), 0);
    ASSERT_EQ(board.Init(KingsOnlyBOD("金　", "金　")), 1);
    // Equal hands are needed as well. A gold each matches, while a gold against a silver does not.
    EXPECT_EQ(board.IsSymmetric(), 1);
    ASSERT_EQ(board.Init(KingsOnlyBOD("金　", "銀　")), 1);
    EXPECT_EQ(board.IsSymmetric(), 0);
    // A piece on the centre square has no counterpart of the other owner.
    ASSERT_EQ(board.InitSFEN("sfen 4k4/9/9/9/4+P4/9/9/9/4K4 b - 1"), 1);
    EXPECT_EQ(board.IsSymmetric(), 0);
    // Promotion must match too.
    ASSERT_EQ(board.InitSFEN("sfen 4k4/7+P1/9/9/9/9/9/1p7/4K4 b - 1"), 1);
    EXPECT_EQ(board.IsSymmetric(), 0);
    ASSERT_EQ(board.InitSFEN("sfen 4k4/7P1/9/9/9/9/9/1p7/4K4 b - 1"), 1);
    EXPECT_EQ(board.IsSymmetric(), 1);
}

TEST_F(BoardTextFormatTest, ReadersFollowTheirLineRules)
{
    CBoard board{};
    // BOD hands: a blank or the end means one; "十" alone ten; numerals after "十".
    ASSERT_EQ(board.Init(KingsOnlyBOD("なし", "角　歩十八　")), 1);
    // Hand index 0 is the first player's, fed here from the second argument. A bishop with no
    // numeral counts one, and "十八" counts 18.
    EXPECT_EQ(board.m_nMochigomaNum[0][KIND_KAKU], 1);
    EXPECT_EQ(board.m_nMochigomaNum[0][KIND_FU], 18);
    // A leading half-width blank is skipped, and "十" alone counts 10. An empty first-player hand
    // line is read as no pieces.
    ASSERT_EQ(board.Init(KingsOnlyBOD(" 歩十", "")), 1);
    EXPECT_EQ(board.m_nMochigomaNum[1][KIND_FU], 10);
    EXPECT_EQ(board.m_nSide, 0) << "without a side line the first player moves";

    // 上手 wording puts the second player to move; a later side line overrides; "手数＝" sets the ply.
    std::string text = Replace(kEvenBOD, "後手の持駒", "上手の持駒");
    ASSERT_EQ(board.Init(text), 1);
    EXPECT_EQ(board.m_nSide, 1);
    // The ply line and the side line that follow the hands override that choice.
    ASSERT_EQ(board.Init(text + "手数＝123 まで\r\n下手番\r\n"), 1);
    EXPECT_EQ(board.m_nSide, 0);
    EXPECT_EQ(board.m_nTesu, 123);
    EXPECT_EQ(board.m_bHirateStart, 0);
    // The layout and hands equal the even game even though m_bHirateStart stays 0.
    EXPECT_EQ(board.IsHirate(), 1);

    // Header, comment and frame lines are ignored; LF-only and CR-only line ends both work.
    for (const char* eol : {"\n", "\r"}) {
        // The header line, the comment line and the converted line ends must all be read through.
        text = "# 詰将棋" + std::string(eol) + "開始日時：2024/01/01" + eol + ReplaceAll(kEvenBOD, "\r\n", eol);
        ASSERT_EQ(board.Init(text + "後手番" + eol), 1);
        // The test requires the even layout with the second player to move to hash to the bitwise
        // complement of HIRATE_HASH.
        EXPECT_EQ(board.m_nHash, ~HIRATE_HASH);
    }

    // The nine CSA rows of the even game and "+".
    ASSERT_EQ(board.InitCSA("PI\r\nV2.2\r\n" + Replace(kEvenCSA, "P+\nP-\n", "")), 1);
    EXPECT_EQ(board.IsHirate(), 1);
    // "AL" gives the second player everything the two kings leave.
    ASSERT_EQ(board.InitCSA(KingsOnlyCSA() + "P-00AL\n-\nN+name\nN42\n"), 1);
    EXPECT_EQ(board.m_nKomaNum, 40);
    EXPECT_EQ(board.m_nMochigomaNum[1][KIND_FU], 18);
    EXPECT_EQ(board.m_nSide, 1);
    EXPECT_EQ(board.m_nTesu, 42);
    // A "+" or "-" at the end of a row ends it; promoted names give promoted pieces.
    ASSERT_EQ(board.InitCSA(Replace(Replace(KingsOnlyCSA(), "-OU", "-OU-"), "P5", "P5+TO+RY-UM") + "+\n"), 1);
    // MakeKomaCode takes owner, promoted flag and kind, so this is the first player's promoted
    // pawn.
    EXPECT_EQ(board.BoardInfo[MakePos(9, 5)], MakeKomaCode(0, 1, KIND_FU));
    EXPECT_EQ(board.BoardInfo[MakePos(7, 5)], MakeKomaCode(1, 1, KIND_KAKU));

    // SFEN: the moves after "moves" are not read; the move number gives ply n - 1.
    ASSERT_EQ(board.InitSFEN("position startpos moves 7g7f"), 1);
    EXPECT_EQ(board.IsHirate(), 1);
    // Moves are not applied, so "startpos" reads as ply 0 with the flag set.
    EXPECT_EQ(board.m_nTesu, 0);
    EXPECT_EQ(board.m_bHirateStart, 1);
    ASSERT_EQ(board.InitSFEN("sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"), 1);
    EXPECT_EQ(board.IsHirate(), 1);
    EXPECT_EQ(board.m_nTesu, 0);
    EXPECT_EQ(board.m_bHirateStart, 0);
    // "0R" is read as no rooks, "2p" as two pawns for the second player, and "10P" as a two-digit
    // count.
    ASSERT_EQ(board.InitSFEN("sfen 4k4/9/9/9/9/9/9/9/4K4 w 0R2p10P 1"), 1);
    EXPECT_EQ(board.m_nSide, 1);
    EXPECT_EQ(board.m_nTesu, 0);
    EXPECT_EQ(board.m_nMochigomaNum[0][KIND_HI], 0);
    EXPECT_EQ(board.m_nMochigomaNum[1][KIND_FU], 2);
    EXPECT_EQ(board.m_nMochigomaNum[0][KIND_FU], 10);
    // Move number 65536 gives ply 65535, the largest accepted. Move number 65537, or a BOD ply
    // line of 65536, is refused below.
    ASSERT_EQ(board.InitSFEN("sfen 4k4/9/9/9/9/9/9/9/4K4 b - 65536"), 1);
    EXPECT_EQ(board.m_nTesu, 65535);
    // The move number may be left out.
    ASSERT_EQ(board.InitSFEN("4k4/9/9/9/9/9/9/9/4K4 b - moves 5i4i"), 1);
    EXPECT_EQ(board.m_nSide, 0);
    EXPECT_EQ(board.m_nTesu, 0);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(BoardTextFormatTest, LineLimitsCountDisplayWidth)
{
    CBoard board{};
    const std::string narrow(1023, 'x');
    std::string wide;
    for (int i = 0; i < 512; i++)
        wide += "あ";
    EXPECT_EQ(board.Init(std::string(kEvenBOD) + narrow + "\r\n"), 1);
    EXPECT_EQ(board.Init(std::string(kEvenBOD) + wide + "\r\n"), 0) << "512 full-width characters are 1024 wide";
    // The last CSA line has no line end. A comment line of 999 characters is accepted, while one
    // of 1000 is refused.
    EXPECT_EQ(board.InitCSA(std::string(kEvenCSA) + "'" + std::string(998, 'x')), 1);
    EXPECT_EQ(board.InitCSA(std::string(kEvenCSA) + "'" + std::string(999, 'x')), 0);
    EXPECT_EQ(TakeLog(), "長すぎる行が存在する\r\n長すぎる行が存在する\r\n");
    // The text after "moves" is not subject to the line limit.
    EXPECT_EQ(board.InitSFEN("sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1 moves " + std::string(5000, 'x')), 1)
        << "the moves are not read";
    std::string strError;
    EXPECT_EQ(board.InitSFEN("sfen 4k4/9/9/9/9/9/9/9/4K4 " + std::string(999, 'x') + " - 1", &strError), 0);
    // The 24 bytes are the eight full-width characters of that reason. A 999-character token is
    // too short to trip the length limit, so it is refused for its content.
    EXPECT_EQ(strError.substr(0, 24), "手番の指定が不正") << "refused for what it says";
    EXPECT_EQ(board.InitSFEN("sfen 4k4/9/9/9/9/9/9/9/4K4 " + std::string(1000, 'x') + " - 1", &strError), 0);
    // A 1000-character token trips the length limit instead.
    EXPECT_EQ(strError, "長すぎる行が存在する");
    EXPECT_EQ(TakeLog(), "手番の指定が不正\r\n長すぎる行が存在する\r\n");
}

// Every bad text is refused with one line in the error colour, gives a reason that begins with that
// line and names what is wrong, and leaves the position untouched.
TEST_F(BoardTextFormatTest, BadTextsAreRefusedWithTheirReasonAndLeaveThePositionAsItWas)
{
    const std::string bodTooLong = std::string(kEvenBOD) + std::string(1024, '-') + "\r\n";
    const std::string bodRow4 = "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\r\n";
    const std::string kEmptyRow = "| ・ ・ ・ ・ ・ ・ ・ ・ ・|\r\n";
    const std::string kPawnRow = "| 歩 ・ ・ ・ ・ ・ ・ ・ ・|\r\n";
    const std::string kingsBOD = KingsOnlyBOD("なし", "なし");
    const std::string kingsCSA = KingsOnlyCSA();
    const std::string evenCSARow5 = "P5 *  *  *  *  *  *  *  *  * \n";
    const std::string evenSFEN = "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL";
    struct Case {
        Reader reader;
        std::string text;
        const char* message;  // the log line; the reason begins with it
        const char* where;    // what the reason must name after it ("" when nothing)
    };
    // Several cases are built by editing: removing or doubling the rank-four row gives 8 or 10
    // ranks; "飛二" against "飛" makes three rooks. Replacing the first two empty rows of kingsBOD
    // puts two first-player pawns on file 9. A twenty-digit SFEN count must be refused as too
    // many. "P2 * -H" leaves the second cell one character short.
    const Case cases[] = {
        {BOD, bodTooLong, "長すぎる行が存在する\r\n", ""},
        {BOD, Replace(kEvenBOD, " ・ 角", " ・ 象"), "盤面で駒が未定義\r\n", "8段目の「象」"},
        {BOD, Replace(kEvenBOD, bodRow4, "| ・ ・ ・ ・ ・ ・ ・ ・|四\r\n"), "盤面の形が不正\r\n", "4段目が9マスに足りない"},
        {BOD, Replace(kEvenBOD, bodRow4, "| ・ ・ ・ ・\r\n"), "盤面の形が不正\r\n", "4段目が9マスに足りない"},
        {BOD, KingsOnlyBOD("なし", "象"), "先手の持駒で駒が未定義\r\n", "「象」"},
        {BOD, KingsOnlyBOD("歩 象", "なし"), "後手の持駒で駒が未定義\r\n", "「象」"},
        {BOD, KingsOnlyBOD("なし", "歩二銀"), "先手の持駒で駒数が未定義\r\n", "「歩二銀」"},
        {BOD, KingsOnlyBOD("歩〇", "なし"), "後手の持駒で駒数が未定義\r\n", "「歩〇」"},
        {BOD, KingsOnlyBOD("飛十", "なし"), "持ち駒の数が多すぎる\r\n", "後手の飛が10枚（最大2枚）"},
        {BOD, KingsOnlyBOD("飛二", "飛"), "駒数に誤りがあります\r\n", "飛が3枚"},
        {BOD, Replace(kEvenBOD, bodRow4, ""), "Board::Init()　盤面取り込み時のエラーチェックでエラー\r\n", "段が8つ"},
        {BOD, Replace(kEvenBOD, bodRow4, bodRow4 + bodRow4), "Board::Init()　盤面取り込み時のエラーチェックでエラー\r\n", "段が10"},
        {BOD, Replace(kEvenBOD, "後手の持駒：なし\r\n", ""), "Board::Init()　盤面取り込み時のエラーチェックでエラー\r\n", "後手の持駒"},
        {BOD, Replace(kEvenBOD, "先手の持駒：なし\r\n", ""), "Board::Init()　盤面取り込み時のエラーチェックでエラー\r\n", "先手の持駒"},
        {BOD, Replace(kEvenBOD, "先手の持駒：なし", "先手の持駒：歩"), "[ERROR] 駒の数が40を超えています\r\n", ""},
        {BOD, KingsOnlyBOD("歩十八　", "歩十八　香四　金"), "[ERROR] 駒の数が40を超えています\r\n", ""},
        {BOD, Replace(Replace(kEvenBOD, "v玉", " ・"), "後手の持駒：なし", "後手の持駒：玉"), "[ERROR] 玉が持ち駒になっています\r\n", "後手"},
        {BOD, Replace(Replace(kingsBOD, kEmptyRow, kPawnRow), kEmptyRow, kPawnRow), "二歩です\r\n", "先手の9筋"},
        {BOD, Replace(kingsBOD, "| ・ ・ ・ ・v玉", "| 歩 ・ ・ ・v玉"), "行き所のない駒がある\r\n", "先手の歩（9一）"},
        {BOD, Replace(kingsBOD, kEmptyRow, "| ・ ・ ・ ・ 飛 ・ ・ ・ ・|\r\n"), "手番の側が相手の玉を取れる\r\n", "後手の玉（5一）"},
        {BOD, std::string(kEvenBOD) + "手数＝65536\r\n", "手数が大きすぎる\r\n", "65536"},
        {BOD, "", "Board::Init()　盤面取り込み時のエラーチェックでエラー\r\n", ""},

        {CSA, std::string(kEvenCSA) + std::string(1000, '\''), "長すぎる行が存在する\r\n", ""},
        {CSA, Replace(kEvenCSA, "P2 * -HI", "P2x* -HI"), "不明な文字\r\n", "P2の1マス目「x* 」"},
        {CSA, Replace(kEvenCSA, "P2 * -HI", "P2 FU-HI"), "不明な文字\r\n", "P2の1マス目「 FU」"},
        {CSA, Replace(kEvenCSA, "P2 * -HI", "P2 * -XX"), "盤面の駒が未定義\r\n", "P2の2マス目「-XX」"},
        {CSA, Replace(kEvenCSA, "P2 * -HI", "P2 * -H"), "盤面の駒が未定義\r\n", "P2の2マス目"},
        {CSA, Replace(kEvenCSA, evenCSARow5, "P5 *  *  *  *  *  *  *  *  * +FU\n"), "盤面の形が不正\r\n", "P5の行が9マスを超える"},
        {CSA, Replace(kEvenCSA, evenCSARow5, evenCSARow5 + evenCSARow5), "盤面の形が不正\r\n", "P5の行が２つある"},
        {CSA, Replace(kEvenCSA, evenCSARow5, ""), "盤面の形が不正\r\n", "P5の行がない"},
        {CSA, Replace(kEvenCSA, "\n+\n", "\n+7776FU\n"), "手番の指定が不正\r\n", "「+7776FU」"},
        {CSA, Replace(kEvenCSA, "P+\n", "P+00FU\n"), "駒数が40を超えた\r\n", ""},
        {CSA, Replace(kEvenCSA, "P4 * ", "P4+TO"), "駒数が40を超えた\r\n", ""},
        {CSA, kingsCSA + "P+00XX\n+\n", "持ち駒が未定義\r\n", "P+の「XX」"},
        {CSA, kingsCSA + "P+00FU0\n+\n", "持ち駒が未定義\r\n", "「0」"},
        {CSA, kingsCSA + "P-00TO\n+\n", "持ち駒が未定義\r\n", "P-の「TO」"},
        {CSA, kingsCSA + "P+00HI00HI00HI\n", "駒数に誤りがあります\r\n", "飛が3枚"},
        {CSA, Replace(kingsCSA, "-OU", "  *") + "P-00OU\n+\n", "[ERROR] 玉が持ち駒になっています\r\n", "後手"},
        {CSA, Replace(kingsCSA, "-OU", "+OU"), "[ERROR] 同じ側の玉が２つあります\r\n", "先手"},
        {CSA, Replace(Replace(kingsCSA, "-OU", " * "), "+OU", "+TO"), "玉が１つも無い\r\n", ""},
        {CSA, Replace(kingsCSA, "P2", "P2+KE"), "行き所のない駒がある\r\n", "先手の桂（9二）"},
        {CSA, Replace(kingsCSA, "P8", "P8 *  *  *  * -KY") + "-\n", "手番の側が相手の玉を取れる\r\n", "後手の番で先手の玉（5九）"},
        {CSA, kingsCSA + "N65536\n", "手数が大きすぎる\r\n", "N65536"},

        {SFEN, "position sfen " + std::string(1000, 'p'), "長すぎる行が存在する\r\n", ""},
        {SFEN, "position", "盤面の形が不正\r\n", "盤面がない"},
        {SFEN, "sfen lnsgkgsnx/9/9/9/9/9/9/9/4K4 b - 1", "盤駒に不明な駒\r\n", "1段目の「x」"},
        {SFEN, "position startposXYZ", "盤駒に不明な駒\r\n", "「t」"},
        {SFEN, "sfen lnsg+kgsnl/9/9/9/9/9/9/9/4K4 b - 1", "盤駒に不明な駒\r\n", "1段目の「+k」"},
        {SFEN, "sfen 4k3+/9/9/9/9/9/9/9/4K4 b - 1", "盤駒に不明な駒\r\n", "1段目の「+/」"},
        {SFEN, "sfen 4k+3p/9/9/9/9/9/9/9/4K4 b - 1", "盤駒に不明な駒\r\n", "「+3」"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4+ b - 1", "盤駒に不明な駒\r\n", "9段目の「+」"},
        {SFEN, "sfen lnsgkgsnlp/9/9/9/9/9/9/9/4K4 b - 1", "盤面の形が不正\r\n", "1段目が9マスを超える"},
        {SFEN, "sfen 4k4/91/9/9/9/9/9/9/4K4 b - 1", "盤面の形が不正\r\n", "2段目が9マスを超える"},
        {SFEN, "sfen 4k4/9/9/9/9/9/8/9/4K4 b - 1", "盤面の形が不正\r\n", "7段目が9マスに足りない（8マス）"},
        {SFEN, "sfen 4k4/9/9/09/9/9/9/9/4K4 b - 1", "盤面の形が不正\r\n", "4段目に空きマス数「0」"},
        {SFEN, "sfen 4k4/9//9/9/9/9/9/4K4 b - 1", "盤面の形が不正\r\n", "3段目が空"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4/ b - 1", "盤面の形が不正\r\n", "段が9つを超える"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4/p b - 1", "盤面の形が不正\r\n", "段が9つを超える"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/4K4 b - 1", "盤面の形が不正\r\n", "段が8つしかない"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 B - 1", "手番の指定が不正\r\n", "「B」"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 black - 1", "手番の指定が不正\r\n", "「black」"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 - 1", "手番の指定が不正\r\n", "「-」"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4", "手番の指定が不正\r\n", "手番がない"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 w moves 5a4a", "持ち駒の指定がない\r\n", ""},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b X 1", "持ち駒に不明な駒\r\n", "「X」"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b 2 1", "持ち駒に不明な駒\r\n", "数の後に駒がない"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/9 b K 1", "[ERROR] 玉が持ち駒になっています\r\n", "先手"},
        {SFEN, "sfen 9/9/9/9/9/9/9/9/3KK4 b - 1", "[ERROR] 同じ側の玉が２つあります\r\n", "先手"},
        {SFEN, "sfen 9/9/9/9/4+P4/9/9/9/9 b - 1", "玉が１つも無い\r\n", ""},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/R3K3R b r 1", "駒数に誤りがあります\r\n", "飛が3枚ある（最大2枚）"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b 3B 1", "持ち駒の数が多すぎる\r\n", "先手の角が3枚（最大2枚）"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b 19p 1", "持ち駒の数が多すぎる\r\n", "後手の歩が19枚"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b 99999999999999999999P 1", "持ち駒の数が多すぎる\r\n", "先手の歩"},
        {SFEN, evenSFEN + " b P 1", "駒数が40を超えた\r\n", ""},
        {SFEN, "sfen 4k4/9/9/9/9/9/P8/P8/4K4 b - 1", "二歩です\r\n", "先手の9筋"},
        {SFEN, "sfen 4k3P/9/9/9/9/9/9/9/4K4 b - 1", "行き所のない駒がある\r\n", "先手の歩（1一）"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/l3K4 b - 1", "行き所のない駒がある\r\n", "後手の香（9九）"},
        {SFEN, "sfen 4k4/N8/9/9/9/9/9/9/4K4 b - 1", "行き所のない駒がある\r\n", "先手の桂（9二）"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/1n7/4K4 w - 1", "行き所のない駒がある\r\n", "後手の桂（8八）"},
        {SFEN, "sfen 4k4/9/9/9/4R4/9/9/9/4K4 b - 1", "手番の側が相手の玉を取れる\r\n", "先手の番で後手の玉（5一）"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b - 0", "手数の指定が不正\r\n", "「0」"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b - -3", "手数の指定が不正\r\n", "「-3」"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1x", "手数の指定が不正\r\n", "「1x」"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b - 65537", "手数が大きすぎる\r\n", "「65537」"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1 2", "余分な文字がある\r\n", "「2」"},
        {SFEN, "position startpos 1 moves 7g7f", "余分な文字がある\r\n", "「1」"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CBoard board{};
        // Each case starts from a non-even position at ply 7. A refused read that reset the board
        // to the even game or ply 0 would then fail SameRecord.
        ASSERT_EQ(board.InitTeai(TEAI_HIKYO), 1);
        board.m_nTesu = 7;
        CBoard before;
        std::memcpy(&before, &board, sizeof(CBoard));
        std::string strError;
        // The text is fed to the reader named by the case.
        EXPECT_EQ(Read(board, c.reader, c.text, &strError), 0);
        bool bErrorColour = false;
        EXPECT_EQ(TakeLog(&bErrorColour), c.message);
        EXPECT_TRUE(bErrorColour);
        EXPECT_TRUE(SameRecord(board, before));
        // Drops the trailing CR LF (two bytes) of the log line to get the head that the reason
        // must begin with.
        const std::string message(c.message, std::string_view(c.message).size() - 2);
        EXPECT_EQ(strError.substr(0, message.size()), message);
        // The place named must come after that head. An empty "where" is found at the head's end,
        // so it checks only the head.
        EXPECT_NE(strError.find(c.where, message.size()), std::string::npos) << strError;
        // The reason itself must be a single line.
        EXPECT_EQ(strError.find_first_of("\r\n"), std::string::npos) << strError;
    }
}

// A mate problem as another program writes it: a comment and a game-type line, half-width file
// numbers, full-width blanks and digits, no king for the attacker, CR LF.
const char* const kMateProblemBOD =
    "# ---- 詰将棋 ----\r\n"
    "手合割：平手　　\r\n"
    "後手の持駒：飛二　角二　金三　銀四　桂四　香四　歩十七　\r\n"
    "  9  8  7  6  5  4  3  2  1\r\n"
    "+---------------------------+\r\n"
    "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\r\n"
    "| ・ ・ ・ ・ 歩 ・ ・ ・ ・|三\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\r\n"
    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|九\r\n"
    "+---------------------------+\r\n"
    "先手の持駒：金　\r\n"
    "手数＝１２  ▲５二金  まで\r\n";

// Texts that are odd but valid, as other programs and mate problems write them, stay accepted.
TEST_F(BoardTextFormatTest, ValidEdgeCasesAreAccepted)
{
    const std::string kingsCSA = KingsOnlyCSA();
    struct Case {
        Reader reader;
        std::string text;
        const char* sfen;  // what the position reads as (GetSFENString with the ply)
    };
    const Case cases[] = {
        // Mate problems: no king for the attacker, the rest of the set in the defender's hand.
        {SFEN, "sfen 4k4/9/4P4/9/9/9/9/9/9 b G 1", "sfen 4k4/9/4P4/9/9/9/9/9/9 b G 1"},
        {SFEN, "sfen 4k4/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1", "sfen 4k4/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1"},
        {BOD, kMateProblemBOD, "sfen 4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 13"},
        {CSA, Replace(Replace(kingsCSA, "+OU", " * "), "P3", "P3 *  *  *  * +FU") + "P+00KI\nP-00AL\n+\n",
         "sfen 4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1"},
        // Promoted pieces on the last ranks; two counts of empty squares in a row.
        {SFEN, "sfen +P3k3+L/+N8/9/9/9/9/9/+n8/+p3K3+l b - 1", "sfen +P3k3+L/+N8/9/9/9/9/9/+n8/+p3K3+l b - 1"},
        {SFEN, "sfen 4k31/9/9/9/9/9/9/9/4K4 w - 8", "sfen 4k4/9/9/9/9/9/9/9/4K4 w - 8"},
        // Blanks, tabs and line ends between the fields.
        {SFEN, "  position\tsfen  4k4/9/9/9/9/9/9/9/4K4 \r\n w  -  3 \r\n", "sfen 4k4/9/9/9/9/9/9/9/4K4 w - 3"},
        // CSA with CR LF, comments, a version line, "PI" and blanks cut or left at the row ends.
        {CSA, "V2.2\r\n'comment\r\nPI\r\n" + ReplaceAll(Replace(kEvenCSA, "-KA * \n", "-KA *\n"), "\n", "\r\n"), "startpos"},
        {CSA, ReplaceAll(kEvenCSA, "\n", "  \n"), "startpos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CBoard board{};
        std::string strError;
        ASSERT_EQ(Read(board, c.reader, c.text, &strError), 1) << strError;
        if (c.sfen != nullptr) {
            EXPECT_EQ(board.GetSFENString(1), c.sfen);
        }
    }
    EXPECT_EQ(TakeLog(), "");
}

// Random edits of valid texts, fed to all three readers: none may crash or write out of bounds
// (the sanitizer run watches that), a refused text leaves the position as it was, and an accepted
// one is a position that the writer of its format writes and the reader reads back the same.
TEST_F(BoardTextFormatTest, FuzzedTextsNeverBreakTheReaders)
{
    // Thousands of refusals would each write a log line, so logging is muted for the run.
    MuteLog();
    std::vector<std::string> seeds;
    // 42 positions, each written in the three formats, give 126 seed texts.
    for (const CBoard& board : SamplePositions(30, 4242)) {
        seeds.push_back(board.GetBODString(TEAI_OTHER, 1));
        seeds.push_back(board.GetCSAString(1));
        seeds.push_back("position " + board.GetSFENString(1) + " moves 7g7f");
    }
    // Fragments of all three formats, plus single raw bytes outside ASCII, so that edits create
    // plausible near-misses.
    const char* const pieces[] = {"歩", "v", "|", "十", "・", "　", " ", "+", "-", "/", "9", "0", "P1", "P+",
                                  "P-", "00", "AL", "OU", "\r\n", "\n", "手数＝", "65535", "後手番", "上手の持駒：",
                                  "k", "K", "+P", "なし", "玉", "N", "\xE6", "\x80", "\xFF", "startpos"};
    std::mt19937 rng(1234567);
    // Returns a value below n. An empty range gives 0 instead of taking a modulus by zero.
    auto draw = [&rng](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };

    CBoard start{};
    // A handicap start, not the even game, so that a refused read that reset the board would be
    // seen.
    ASSERT_EQ(start.InitTeai(TEAI_ROKUMAI), 1);
    int nAccepted = 0;
    // 6000 texts fed to three readers make 18000 reads.
    for (int n = 0; n < 6000; n++) {
        std::string text = seeds[draw(seeds.size())];
        // Each text takes one to four edits.
        for (std::size_t edits = 1 + draw(4); edits > 0; edits--) {
            // at may equal the size, which insert, erase and resize accept. The overwrite case
            // checks for it.
            const std::size_t at = draw(text.size() + 1);
            switch (draw(5)) {
            case 0:
                if (at < text.size())
                    text[at] = static_cast<char>(rng());
                break;
            case 1:
                text.insert(at, pieces[draw(std::size(pieces))]);
                break;
            case 2:
                // Removes up to eight bytes. erase clamps the count at the end of the text.
                text.erase(at, draw(9));
                break;
            case 3: {
                // Duplicates from at through the next LF, or the rest of the text when there is
                // none, for example a repeated board row.
                const std::size_t end = text.find('\n', at);
                text.insert(at, text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1));
                break;
            }
            default:
                // Truncates the text at at.
                text.resize(at);
                break;
            }
        }
        for (Reader reader : {BOD, CSA, SFEN}) {
            CBoard board;
            // Each reader gets a fresh byte copy of the start position.
            std::memcpy(&board, &start, sizeof(CBoard));
            if (Read(board, reader, text) == 0) {
                ASSERT_TRUE(SameRecord(board, start)) << "reader " << reader << " changed the position on\n" << text;
                continue;
            }
            nAccepted++;
            // An accepted position must hold between 1 and KOMA_MAX pieces, each on the board or
            // in a hand, with no king in a hand.
            ASSERT_GE(board.m_nKomaNum, 1);
            ASSERT_LE(board.m_nKomaNum, KOMA_MAX);
            for (int i = 0; i < board.m_nKomaNum; i++) {
                const CKoma& koma = board.m_Koma[i];
                ASSERT_TRUE(koma.m_nPos == POS_HAND || IsBoardSquare(koma.m_nPos));
                ASSERT_FALSE(koma.m_nKind == KIND_OU && koma.m_nPos == POS_HAND);
            }
            // The accepted position is written in the same format, BOD with the even-game labels
            // and the ply. It must read back with the same hash and hands.
            const std::string again = reader == BOD ? board.GetBODString(TEAI_HIRATE, 1)
                                      : reader == CSA ? board.GetCSAString(1)
                                                      : board.GetSFENString(1);
            CBoard reread{};
            ASSERT_EQ(Read(reread, reader, again), 1) << again;
            ASSERT_EQ(reread.m_nHash, board.m_nHash) << again;
            ASSERT_EQ(reread.MochigomaPack, board.MochigomaPack);
        }
    }
    // The run is only worth something when edits both pass and fail.
    EXPECT_GT(nAccepted, 300);
    EXPECT_LT(nAccepted, 3 * 6000 - 300);
}

}  // namespace

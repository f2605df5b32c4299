// Making and unmaking moves: random games checked against full recomputes after every move, the
// x-ray rules of the attack tables, special moves, king captures, the undo log, and the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board_text_test_util.h"

namespace {

// A piece of a hand-made test position; rank 0 puts it in hand, and its file is then never read.
struct Piece {
    int kind, owner, file, rank, nari;  // rank 0 = in hand
};

// A position from a piece list through the set-up.
CBoard FromPieces(const std::vector<Piece>& pieces, int side = 0)
{
    // Zeroing the whole record first means every field the piece list does not set, such as the
    // ply count, starts at 0.
    CBoard b;
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    // The count is stored in a byte. The lists in these tests hold at most 21 pieces.
    b.m_nKomaNum = static_cast<std::uint8_t>(pieces.size());
    b.m_nSide = static_cast<std::uint8_t>(side);
    for (std::size_t i = 0; i < pieces.size(); i++) {
        const Piece& p = pieces[i];
        // Pieces are stored in list order, but the set-up may reorder them: the set-up tests show
        // the kings moved to indices 0 and 1 and the list sorted by kind. Tests therefore find a
        // piece through its square, as IndexAt does, not by its place in this list.
        b.m_Koma[i].Set(p.kind, p.owner, p.rank == 0 ? POS_HAND : MakePos(p.file, p.rank), p.nari);
    }
    // This is an EXPECT, not an ASSERT, so a refused list is reported and the board is still
    // returned to the caller.
    EXPECT_EQ(1, b.InitFromKoma());
    return b;
}

// Gives the m_Koma index of the piece on a square, or the board's empty or wall marker when no
// piece is there.
int IndexAt(const CBoard& b, int file, int rank)
{
    return b.Board[MakePos(file, rank)];
}

// Builds a move record straight from the position, with no legality check. Whatever stands on the
// target square, own piece or king included, goes into the capture fields. The caller must name a
// square that holds a piece.
CSST MakeMove(const CBoard& b, int from, int to, int bNari)
{
    CSST m;
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    const int p = b.Board[from];
    m.m_nSrcIndex = static_cast<std::uint8_t>(p);
    m.m_nSrcKind = b.m_Koma[p].m_nKind;
    m.m_nSrcOwner = b.m_Koma[p].m_nOwner;
    m.m_nSrcPos = static_cast<std::uint8_t>(from);
    m.m_nAfterPos = static_cast<std::uint8_t>(to);
    m.m_bSrcNari = b.m_Koma[p].m_bNari;
    m.m_bAfterNari = bNari;
    // NO_INDEX marks "no capture"; the capture kind and promotion fields then keep the zeros from
    // the memset.
    m.m_nGetIndex = NO_INDEX;
    if (b.Board[to] != SQ_EMPTY) {
        const CKoma& g = b.m_Koma[b.Board[to]];
        m.m_nGetIndex = b.Board[to];
        m.m_nGetKind = g.m_nKind;
        m.m_bGetNari = g.m_bNari;
    }
    return m;
}

// The caller picks the index of the hand piece; nothing here checks that it is in the owner's
// hand.
CSST MakeDrop(int nIndex, int kind, int owner, int to)
{
    CSST m;
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    m.m_nSrcIndex = static_cast<std::uint8_t>(nIndex);
    m.m_nSrcKind = static_cast<std::uint8_t>(kind);
    m.m_nSrcOwner = static_cast<std::uint8_t>(owner);
    m.m_nSrcPos = POS_HAND;
    m.m_nAfterPos = static_cast<std::uint8_t>(to);
    m.m_nGetIndex = NO_INDEX;
    return m;
}

// Uses Clear() instead of a memset, and sets only the owner and the status. Squares and indices
// keep whatever Clear leaves.
CSST MakeStatusMove(int owner, int status)
{
    CSST m;
    m.Clear();
    m.m_nSrcOwner = static_cast<std::uint8_t>(owner);
    m.m_nStatus = static_cast<std::uint8_t>(status);
    return m;
}

// The promotion zone: ranks 1 to 3 for side 0 and ranks 7 to 9 for side 1. For example, for side 0
// a square on rank 3 gives true and one on rank 4 gives false.
bool InZone(int owner, int pos)
{
    return owner == 0 ? PosRank(pos) <= 3 : PosRank(pos) >= 7;
}

// Every pseudo-legal move of the side to move, found by walking the board square by square from the
// movement table; king captures are left out (they end a line, tested on their own).
std::vector<CSST> NaiveMoves(const CBoard& b, std::mt19937& rng)
{
    std::vector<CSST> moves;
    const int side = b.m_nSide;
    for (int rank = 1; rank <= 9; rank++) {
        for (int file = 1; file <= 9; file++) {
            const int from = MakePos(file, rank);
            if (b.Board[from] == SQ_EMPTY || b.m_Koma[b.Board[from]].m_nOwner != side)
                continue;
            const CKoma& k = b.m_Koma[b.Board[from]];
            // Index into the movement table, with the promoted flag in bit 3 above the kind. A
            // promoted kind 5 gives 8 + 5 = 13.
            const int code = k.m_bNari << 3 | k.m_nKind;
            for (int d = 0; d < DIR_NUM; d++) {
                const int type = g_nMoveType[code][d];
                // Table offsets are for side 0; side 1 walks the negated offsets.
                const int off = side == 0 ? g_nDirOffset[d] : -g_nDirOffset[d];
                // A direction the piece cannot use (MOVE_NONE) tries no square. Otherwise the walk
                // goes on until it leaves the board, where IsBoardSquare is false.
                for (int to = from + off; type != MOVE_NONE && IsBoardSquare(to); to += off) {
                    if (b.Board[to] != SQ_EMPTY && b.m_Koma[b.Board[to]].m_nOwner == side)
                        break;
                    const bool bCapture = b.Board[to] != SQ_EMPTY;
                    // A king capture is left out of the list, but the square still ends the slide
                    // at the check below.
                    if (!(bCapture && b.m_Koma[b.Board[to]].m_nKind == KIND_OU)) {
                        moves.push_back(MakeMove(b, from, to, 0));
                        // Kings, golds and pieces already promoted never promote. Both forms are
                        // added when promotion is possible, and so are moves that leave a piece
                        // with no further move, such as an unpromoted pawn reaching the last rank.
                        // PlayRandomGame requires Move to accept those as well.
                        const bool bCanPromote = !k.m_bNari && k.m_nKind != KIND_OU && k.m_nKind != KIND_KIN;
                        if (bCanPromote && (InZone(side, from) || InZone(side, to)))
                            moves.push_back(MakeMove(b, from, to, 1));
                    }
                    // A slide stops after a capture, and a step mover stops after one square.
                    if (bCapture || type == MOVE_STEP)
                        break;
                }
            }
        }
    }
    for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
        const int n = b.m_nMochigomaNum[side][kind];
        if (n == 0)
            continue;
        for (int rank = 1; rank <= 9; rank++) {
            for (int file = 1; file <= 9; file++) {
                const int to = MakePos(file, rank);
                // For example, side 0 on rank 1 has 0 ranks ahead and on rank 3 has 2; side 1 on
                // rank 9 has 0.
                const int ahead = side == 0 ? rank - 1 : 9 - rank;  // ranks left in front of the piece
                // Occupied squares are skipped. Kinds from KIND_KYO upward may not drop where no
                // rank is ahead, and the knight needs two ranks: side 0 cannot drop a knight on
                // rank 2 (1 ahead) but can on rank 3 (2 ahead).
                if (b.Board[to] != SQ_EMPTY || (kind >= KIND_KYO && ahead == 0) || (kind == KIND_KEI && ahead < 2))
                    continue;
                bool bNifu = false;
                // The loop body runs only for pawns. Any unpromoted own pawn on the file rules out
                // a pawn drop there.
                for (int r = 1; r <= 9 && kind == KIND_FU; r++) {
                    const int s = b.Board[MakePos(file, r)];
                    bNifu = bNifu || (s != SQ_EMPTY && b.m_Koma[s].m_nOwner == side && b.m_Koma[s].m_nKind == KIND_FU &&
                                      !b.m_Koma[s].m_bNari);
                }
                if (bNifu)
                    continue;
                // Mostly the last piece of the hand list, as the generators do; sometimes another one.
                const int pick = rng() % 4 == 0 ? static_cast<int>(rng() % n) : n - 1;
                moves.push_back(MakeDrop(b.m_nMochigomaList[side][kind][pick], kind, side, to));
            }
        }
    }
    return moves;
}

// Everything derived from the pieces, compared with a recompute; attacker lists as sets.
void ExpectMatchesRecompute(const CBoard& b, const std::string& where)
{
    SCOPED_TRACE(where);
    // The rebuild runs on a copy, so the board under test is only read.
    CBoard r = b;
    r.InitKiki();
    // Counts, per-piece entries and slide counts must match the rebuild byte for byte.
    EXPECT_EQ(0, std::memcmp(r.m_pKiki, b.m_pKiki, sizeof b.m_pKiki));
    EXPECT_EQ(0, std::memcmp(r.m_pKomaKiki, b.m_pKomaKiki, sizeof b.m_pKomaKiki));
    EXPECT_EQ(0, std::memcmp(r.m_pTobiKiki, b.m_pTobiKiki, sizeof b.m_pTobiKiki));
    for (int side = 0; side < 2; side++) {
        for (int pos = 0; pos < BOARD_SIZE; pos++) {
            if (b.Board[pos] == SQ_WALL)
                continue;
            // Both lists are read with the board's count; a count mismatch has already failed the
            // memcmp above.
            const int n = b.m_pKiki[side][pos];
            std::vector<int> got(b.m_pKikiKomaList[side][pos], b.m_pKikiKomaList[side][pos] + n);
            std::vector<int> want(r.m_pKikiKomaList[side][pos], r.m_pKikiKomaList[side][pos] + n);
            // The lists are sorted because incremental updates may leave the attackers in another
            // order than a rebuild does.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            // An ASSERT returns only from this helper and skips the remaining checks, so callers
            // test HasFatalFailure afterwards.
            ASSERT_EQ(want, got) << "attacker list of side " << side << " on " << PosFile(pos) << PosRank(pos);
        }
    }
    // The copy has the same pieces, so its hash computed from scratch is the expected value.
    EXPECT_EQ(r.CalcHash(), b.m_nHash);
    r.CalcMaterial();
    EXPECT_EQ(r.m_nKomaToku, b.m_nKomaToku);
    EXPECT_EQ(b.CalcMochigomaPack(), b.MochigomaPack);
    r.RebuildHands();
    // The hands are rebuilt on the copy from the pieces and compared as counts first.
    EXPECT_EQ(0, std::memcmp(r.m_nMochigomaNum, b.m_nMochigomaNum, sizeof b.m_nMochigomaNum));
    for (int side = 0; side < 2; side++)
        for (int kind = 0; kind < KIND_NUM; kind++) {
            const int n = b.m_nMochigomaNum[side][kind];
            // Only the board's list is sorted, so the rebuilt list must already come out in
            // ascending index order.
            std::vector<int> got(b.m_nMochigomaList[side][kind], b.m_nMochigomaList[side][kind] + n);
            std::vector<int> want(r.m_nMochigomaList[side][kind], r.m_nMochigomaList[side][kind] + n);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(want, got);
        }
    // The pawn-file flags are recomputed on the copy and compared.
    r.CheckNifu();
    EXPECT_EQ(0, std::memcmp(r.m_bFu, b.m_bFu, sizeof b.m_bFu));
    EXPECT_EQ(0, b.m_bKikiError);
}

class BoardMoveTest : public BoardTextTest {};

// Plays a seeded random game: after every move the record matches a recompute and passes the check,
// and each move unmade on its own restores the record byte for byte; at the end the whole game is
// unmade in reverse order back to the start.
void PlayRandomGame(CBoard& board, std::mt19937& rng, int nPlies, int* pStats)
{
    const CBoard start = board;
    std::vector<CSST> played;
    // One undo record per ply is sized up front and kept to the end for the reverse unwind. The
    // vector never grows, so the references taken below stay valid.
    std::vector<CBoardUndo> undos(static_cast<std::size_t>(nPlies));
    for (int ply = 0; ply < nPlies; ply++) {
        std::vector<CSST> moves = NaiveMoves(board, rng);
        // The condition groups as (empty || one in 40), so the rng is drawn only when there are
        // moves. A pass is played when no move exists or on the 1-in-40 draw.
        CSST m = moves.empty() || rng() % 40 == 0 ? MakeStatusMove(board.m_nSide, SST_PASS)
                                                  : moves[rng() % moves.size()];
        const std::string where = "ply " + std::to_string(ply);

        const CBoard before = board;
        CBoardUndo& undo = undos[static_cast<std::size_t>(ply)];
        board.SaveUndo(undo);
        // Move returns 1 only for a king capture, and NaiveMoves never produces one, so 0 is
        // required.
        ASSERT_EQ(0, board.Move(m, undo)) << where;
        ExpectMatchesRecompute(board, where);
        ASSERT_EQ(1, board.Check()) << where;
        EXPECT_EQ(before.m_nSide ^ 1, board.m_nSide);
        EXPECT_EQ(before.m_nTesu + 1, board.m_nTesu);
        // Each move is unmade at once to show a single step restores the record, then made again
        // below.
        board.UnMove(undo, m);
        ASSERT_TRUE(SameRecord(before, board)) << where << ": unmove did not restore the record";

        // The move is made again with the same undo record, which then holds what the final unwind
        // needs. Its result was already checked on this same position.
        board.SaveUndo(undo);
        board.Move(m, undo);
        played.push_back(m);
        // pStats must point at four counters: captures, promotions, drops and passes.
        pStats[0] += m.m_nGetIndex != NO_INDEX;
        pStats[1] += m.m_bAfterNari;
        // A drop is counted only when it comes from the hand and carries status SST_MOVE.
        pStats[2] += m.m_nSrcPos == POS_HAND && m.m_nStatus == SST_MOVE;
        pStats[3] += m.m_nStatus == SST_PASS;
        // A fatal failure inside ExpectMatchesRecompute returns only from that helper, so the game
        // is stopped here.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Unmaking must run in reverse order, each move with its own undo record.
    for (int ply = nPlies - 1; ply >= 0; ply--)
        board.UnMove(undos[static_cast<std::size_t>(ply)], played[static_cast<std::size_t>(ply)]);
    EXPECT_TRUE(SameRecord(start, board)) << "unmaking the whole game did not restore the start";
}

TEST_F(BoardMoveTest, RandomGamesKeepEveryTableCurrentAndUnmoveExactly)
{
    int stats[4] = {};  // captures, promotions, drops, passes
    // The fixed seed makes every game, and so every failure, repeatable.
    std::mt19937 rng(20240611);
    for (int game = 0; game < 12; game++) {
        CBoard board;
        // Games 2, 5, 8 and 11 start from a random position; the other eight start from the even
        // game.
        if (game % 3 == 2) {
            ASSERT_EQ(1, MakeRandomPosition(board, rng));
        } else {
            ASSERT_EQ(1, board.InitHirate());
        }
        SCOPED_TRACE("game " + std::to_string(game));
        // 12 games of 160 plies each make 1920 plies in all.
        PlayRandomGame(board, rng, 160, stats);
        if (HasFatalFailure())
            return;
    }
    // The games must really have exercised every kind of move.
    EXPECT_GT(stats[0], 100);
    EXPECT_GT(stats[1], 20);
    EXPECT_GT(stats[2], 50);
    EXPECT_GT(stats[3], 5);
    // No move or check over all the games may write a diagnostic.
    EXPECT_EQ("", TakeLog());
}

TEST_F(BoardMoveTest, EveryMoveAroundASquareWithSeventeenAttackersKeepsItsListExact)
{
    // 5五 is attacked by seventeen first-player pieces: eight neighbours, two knights, the lance x-rays
    // up file 5 and the bishop and rook x-rays through the neighbours. The set-up numbers the rooks first,
    // so a rook heads its attacker list and moving it moves sixteen entries down; random games never build
    // such a list.
    CBoard b = FromPieces({{KIND_OU, 0, 9, 9, 0}, {KIND_OU, 1, 1, 1, 0}, {KIND_KEI, 0, 4, 7, 0}, {KIND_KEI, 0, 6, 7, 0},
                           {KIND_GIN, 0, 4, 4, 0}, {KIND_GIN, 0, 6, 4, 0}, {KIND_FU, 0, 5, 4, 1}, {KIND_KIN, 0, 4, 5, 0},
                           {KIND_KIN, 0, 6, 5, 0}, {KIND_KIN, 0, 4, 6, 0}, {KIND_KIN, 0, 6, 6, 0}, {KIND_KYO, 0, 5, 6, 0},
                           {KIND_KYO, 0, 5, 7, 0}, {KIND_KYO, 0, 5, 8, 0}, {KIND_KYO, 0, 5, 9, 0}, {KIND_KAKU, 0, 3, 7, 0},
                           {KIND_KAKU, 0, 7, 7, 0}, {KIND_HI, 0, 1, 5, 0}, {KIND_HI, 0, 9, 5, 0}, {KIND_FU, 1, 5, 3, 0},
                           {KIND_FU, 1, 0, 0, 0}});
    const int centre = MakePos(5, 5);
    // The seventeen attackers counted in the comment above must all be present before any move is
    // tried.
    ASSERT_EQ(17, b.m_pKiki[0][centre]);
    ASSERT_EQ(KIND_HI, b.m_Koma[b.m_pKikiKomaList[0][centre][0]].m_nKind);
    ExpectMatchesRecompute(b, "start");
    std::mt19937 rng(7);
    // FromPieces leaves side 0 to move, so these are the first player's moves.
    const std::vector<CSST> moves = NaiveMoves(b, rng);
    // At least 61 moves, so the position really offers moves of many pieces around the centre.
    ASSERT_GT(moves.size(), 60u);
    for (const CSST& m : moves) {
        const std::string where = "move from " + std::to_string(m.m_nSrcPos) + " to " + std::to_string(m.m_nAfterPos);
        const CBoard before = b;
        CBoardUndo undo;
        b.SaveUndo(undo);
        ASSERT_EQ(0, b.Move(m, undo)) << where;
        ExpectMatchesRecompute(b, where);
        ASSERT_EQ(1, b.Check()) << where;
        // Each move is unmade before the next one, so every move is played from the same start
        // position.
        b.UnMove(undo, m);
        ASSERT_TRUE(SameRecord(before, b)) << where << ": unmove did not restore the record";
    }
    EXPECT_EQ("", TakeLog());
}

TEST_F(BoardMoveTest, EvenGameHashesToTheBookValue)
{
    CBoard b;
    ASSERT_EQ(1, b.InitHirate());
    EXPECT_EQ(HIRATE_HASH, b.m_nHash);
    EXPECT_EQ(1, b.IsHirate());
    EXPECT_EQ(0, b.m_nKomaToku);
    b.ToggleSide();
    // Handing the move over complements the whole hash, so the even game with side 1 to move
    // hashes to ~HIRATE_HASH.
    EXPECT_EQ(~HIRATE_HASH, b.m_nHash);
    EXPECT_EQ(0, b.IsHirate());
}

TEST_F(BoardMoveTest, HandPackComparesUnderTheGuardMask)
{
    // The counts 18 and 17 sit in the top field at bit 24; the first value covers the second but
    // not the reverse.
    const std::uint32_t eighteen = 18u << 24, seventeen = 17u << 24;
    EXPECT_TRUE(MochigomaCovers(eighteen, seventeen));
    EXPECT_FALSE(MochigomaCovers(seventeen, eighteen));
    // One more gold does not make up for one rook less.
    EXPECT_FALSE(MochigomaCovers(0x00000200u, 0x00000101u));
}

// X-ray rules on file 5, kings kept off the file.
struct XRayCase {
    const char* name;
    std::vector<Piece> pieces;                  // after the two kings
    // Only the ranks listed are checked. In the cases, 3 is the rook's entry on a square it
    // reaches up the file and 0x81 one it reaches only as an x-ray.
    std::vector<std::pair<int, int>> rookRanks; // rank on file 5 -> expected rook entry
    std::vector<std::pair<int, int>> kikiRanks; // rank -> expected m_pKiki[0]
    std::vector<std::pair<int, int>> tobiRanks; // rank -> expected m_pTobiKiki[0]
};

TEST_F(BoardMoveTest, XRaysRunThroughOwnPiecesThatMoveTheSameWay)
{
    // The gold case shows the two count tables differ: 5七 counts two attackers (gold and rook
    // x-ray) but no slide, while in the lance case the lance's own slide makes each slide count 1.
    const std::vector<XRayCase> cases = {
        {"gold ahead: one x-ray square",
         {{KIND_HI, 0, 5, 9, 0}, {KIND_KIN, 0, 5, 8, 0}},
         {{8, 3}, {7, 0x81}, {6, 0}},
         {{7, 2}},
         {{7, 0}}},
        {"lance ahead: x-ray up to the enemy pawn",
         {{KIND_HI, 0, 5, 9, 0}, {KIND_KYO, 0, 5, 8, 0}, {KIND_FU, 1, 5, 3, 0}},
         {{8, 3}, {7, 0x81}, {6, 0x81}, {5, 0x81}, {4, 0x81}, {3, 0x81}, {2, 0}},
         {{7, 2}, {6, 2}, {5, 2}, {4, 2}, {3, 2}},
         {{7, 1}, {6, 1}, {5, 1}, {4, 1}, {3, 1}}},
        {"own knight: nothing beyond", {{KIND_HI, 0, 5, 9, 0}, {KIND_KEI, 0, 5, 8, 0}}, {{8, 3}, {7, 0}}, {}, {}},
        {"promoted knight moves as gold: one square",
         {{KIND_HI, 0, 5, 9, 0}, {KIND_KEI, 0, 5, 8, 1}},
         {{8, 3}, {7, 0x81}, {6, 0}},
         {},
         {}},
        {"enemy piece: nothing beyond", {{KIND_HI, 0, 5, 9, 0}, {KIND_KIN, 1, 5, 8, 0}}, {{8, 3}, {7, 0}}, {}, {}},
        {"two lances chain the x-ray",
         {{KIND_HI, 0, 5, 9, 0}, {KIND_KYO, 0, 5, 8, 0}, {KIND_KYO, 0, 5, 6, 0}, {KIND_FU, 1, 5, 2, 0}},
         {{7, 0x81}, {6, 0x81}, {5, 0x81}, {2, 0x81}, {1, 0}},
         {{5, 3}, {2, 3}},
         {{5, 1}, {2, 1}}},
    };
    for (const XRayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The kings on 9九 and 1一 stay off file 5, so they neither block the file nor add to its
        // counts.
        std::vector<Piece> pieces = {{KIND_OU, 0, 9, 9, 0}, {KIND_OU, 1, 1, 1, 0}};
        pieces.insert(pieces.end(), c.pieces.begin(), c.pieces.end());
        CBoard b = FromPieces(pieces);
        // The rook is found by its square because the set-up may renumber the pieces.
        const int rook = IndexAt(b, 5, 9);
        for (auto [rank, entry] : c.rookRanks)
            EXPECT_EQ(entry, b.m_pKomaKiki[rook][MakePos(5, rank)]) << "rank " << rank;
        for (auto [rank, n] : c.kikiRanks)
            EXPECT_EQ(n, b.m_pKiki[0][MakePos(5, rank)]) << "rank " << rank;
        for (auto [rank, n] : c.tobiRanks)
            EXPECT_EQ(n, b.m_pTobiKiki[0][MakePos(5, rank)]) << "rank " << rank;
    }
    // Behind its own king the rook sees nothing beyond.
    CBoard b = FromPieces({{KIND_OU, 0, 5, 8, 0}, {KIND_OU, 1, 1, 1, 0}, {KIND_HI, 0, 5, 9, 0}});
    // The rook reaches its own king (entry 3) but sees nothing beyond it, unlike a gold on that
    // square.
    EXPECT_EQ(3, b.m_pKomaKiki[IndexAt(b, 5, 9)][MakePos(5, 8)]);
    EXPECT_EQ(0, b.m_pKomaKiki[IndexAt(b, 5, 9)][MakePos(5, 7)]);
}

TEST_F(BoardMoveTest, MovingTheBlockerAwayAndBackTurnsTheXRayIntoSlidesAndBack)
{
    CBoard b = FromPieces({{KIND_OU, 0, 9, 9, 0}, {KIND_OU, 1, 1, 1, 0}, {KIND_HI, 0, 5, 9, 0}, {KIND_KIN, 0, 5, 8, 0}});
    const CBoard start = b;
    const int rook = IndexAt(b, 5, 9);
    CBoardUndo u1, u2, u3;
    // The gold steps sideways off the file. The file is then clear, so the rook slides to rank 1
    // with entry 3 on every square.
    const CSST away = MakeMove(b, MakePos(5, 8), MakePos(4, 8), 0);
    b.SaveUndo(u1);
    b.Move(away, u1);
    for (int rank = 1; rank <= 8; rank++)
        EXPECT_EQ(3, b.m_pKomaKiki[rook][MakePos(5, rank)]) << "rank " << rank;
    b.SaveUndo(u2);
    // The pass by side 1 gives the move back to side 0, so the gold can return.
    b.Move(MakeStatusMove(1, SST_PASS), u2);
    const CSST back = MakeMove(b, MakePos(4, 8), MakePos(5, 8), 0);
    b.SaveUndo(u3);
    b.Move(back, u3);
    // Incremental updates must rebuild the x-ray exactly, back to 0x81 on 5七.
    EXPECT_EQ(0, std::memcmp(start.m_pKomaKiki, b.m_pKomaKiki, sizeof b.m_pKomaKiki));
    EXPECT_EQ(0, std::memcmp(start.m_pKiki, b.m_pKiki, sizeof b.m_pKiki));
    EXPECT_EQ(0, std::memcmp(start.m_pTobiKiki, b.m_pTobiKiki, sizeof b.m_pTobiKiki));
    EXPECT_EQ(0x81, b.m_pKomaKiki[rook][MakePos(5, 7)]);
}

TEST_F(BoardMoveTest, PassAndSpecialMovesHandOverTheMoveAndKeepTheHashInStep)
{
    // Each status is tried from a fresh even game.
    for (int status : {SST_PASS, SST_RESIGN, SST_SUSPEND, SST_FOUL_LOSS}) {
        SCOPED_TRACE(status);
        CBoard b;
        b.InitHirate();
        const CBoard before = b;
        CBoardUndo undo;
        b.SaveUndo(undo);
        const CSST m = MakeStatusMove(0, status);
        EXPECT_EQ(0, b.Move(m, undo));
        EXPECT_EQ(1, b.m_nSide);
        // Every special move hands over the move and adds a ply, as a board move would.
        EXPECT_EQ(1, b.m_nTesu);
        // The hash of a position names its side to move, whatever handed the move over.
        EXPECT_EQ(~HIRATE_HASH, b.m_nHash);
        b.UnMove(undo, m);
        EXPECT_TRUE(SameRecord(before, b));
    }
}

TEST_F(BoardMoveTest, EmptyMoveIsRefusedAndItsUnmoveChangesNothing)
{
    CBoard b;
    b.InitHirate();
    const CBoard before = b;
    CBoardUndo undo;
    b.SaveUndo(undo);
    CSST m;
    m.Clear();
    // The empty move returns 0, the same as an accepted move, so only the log tells the refusal
    // apart.
    EXPECT_EQ(0, b.Move(m, undo));
    EXPECT_NE(std::string::npos, TakeLog().find("CBoard::Move()  指し手が無効"));
    EXPECT_TRUE(SameRecord(before, b));
    // Unmaking a refused move with its undo record must also leave the record as it was.
    b.UnMove(undo, m);
    EXPECT_TRUE(SameRecord(before, b));

    // A record that names squares or pieces the position does not have is refused the same way.
    CSST bad = MakeMove(b, MakePos(7, 7), MakePos(7, 6), 0);
    bad.m_nSrcIndex = 39;  // not the piece on 7七
    b.SaveUndo(undo);
    // Move checks the record against the position and refuses the mismatch without changing
    // anything.
    EXPECT_EQ(0, b.Move(bad, undo));
    b.UnMove(undo, bad);
    EXPECT_TRUE(SameRecord(before, b));
}

TEST_F(BoardMoveTest, KingCaptureReturnsOneAndIsUnmadeExactly)
{
    CBoard b = FromPieces({{KIND_OU, 0, 5, 9, 0}, {KIND_OU, 1, 5, 1, 0}, {KIND_HI, 0, 5, 5, 0}, {KIND_FU, 1, 4, 3, 0}});
    const CBoard before = b;
    const CSST m = MakeMove(b, MakePos(5, 5), MakePos(5, 1), 0);
    CBoardUndo undo;
    b.SaveUndo(undo);
    // A king capture returns 1 and does not hand over the move; side 0 is still to move.
    EXPECT_EQ(1, b.Move(m, undo));
    EXPECT_EQ(0, b.m_nSide);
    b.UnMove(undo, m);
    EXPECT_TRUE(SameRecord(before, b));
}

TEST_F(BoardMoveTest, PawnDropsMarkTheColumnAndUnmovesClearIt)
{
    CBoard b = FromPieces({{KIND_OU, 0, 5, 9, 0}, {KIND_OU, 1, 5, 1, 0}, {KIND_FU, 0, 0, 0, 0}, {KIND_FU, 1, 0, 0, 0}});
    const CBoard before = b;
    // GetMochigomaIndex gives the index of a pawn in side 0's hand.
    const CSST d1 = MakeDrop(b.GetMochigomaIndex(KIND_FU, 0), KIND_FU, 0, MakePos(3, 5));
    CBoardUndo u1, u2;
    b.SaveUndo(u1);
    b.Move(d1, u1);
    // The drop sets side 0's flag for that column.
    EXPECT_EQ(1, b.m_bFu[0][PosCol(MakePos(3, 5))]);
    const CSST d2 = MakeDrop(b.GetMochigomaIndex(KIND_FU, 1), KIND_FU, 1, MakePos(7, 5));
    b.SaveUndo(u2);
    b.Move(d2, u2);
    EXPECT_EQ(1, b.m_bFu[1][PosCol(MakePos(7, 5))]);
    // The drops are unmade in reverse order; each clears its column flag again.
    b.UnMove(u2, d2);
    b.UnMove(u1, d1);
    EXPECT_TRUE(SameRecord(before, b));
}

TEST_F(BoardMoveTest, ReturnGetKomaTwiceRestoresTheHands)
{
    CBoard b = FromPieces({{KIND_OU, 0, 5, 9, 0}, {KIND_OU, 1, 5, 1, 0}, {KIND_KAKU, 0, 2, 8, 0}, {KIND_GIN, 1, 6, 4, 0},
                      {KIND_GIN, 0, 0, 0, 0}});
    const CSST m = MakeMove(b, MakePos(2, 8), MakePos(6, 4), 0);
    CBoardUndo undo;
    b.SaveUndo(undo);
    b.Move(m, undo);
    const CBoard after = b;
    // After the bishop takes the silver, side 0 holds its own silver and the captured one.
    EXPECT_EQ(2, b.m_nMochigomaNum[0][KIND_GIN]);
    // ReturnGetKoma moves the captured silver back to side 1's hand. A second call with the same
    // move takes it again, so two calls cancel out.
    b.ReturnGetKoma(m);
    EXPECT_EQ(1, b.m_nMochigomaNum[0][KIND_GIN]);
    EXPECT_EQ(1, b.m_nMochigomaNum[1][KIND_GIN]);
    EXPECT_EQ(1u << MochigomaShift(KIND_GIN), b.MochigomaPack);
    b.ReturnGetKoma(m);
    EXPECT_EQ(0, std::memcmp(after.m_nMochigomaNum, b.m_nMochigomaNum, sizeof b.m_nMochigomaNum));
    EXPECT_EQ(after.MochigomaPack, b.MochigomaPack);
    // The hands changed twice, yet the position still passes the full check.
    EXPECT_EQ(1, b.Check());

    // A move without capture is refused with the diagnostic and changes nothing.
    TakeLog();
    const CBoard before = b;
    b.ReturnGetKoma(MakeStatusMove(0, SST_PASS));
    EXPECT_NE(std::string::npos, TakeLog().find("ReturnGetKoma() ERR1***"));
    EXPECT_TRUE(SameRecord(before, b));
}

TEST_F(BoardMoveTest, FullUndoLogFallsBackToARebuildOnUnmove)
{
    CBoard b;
    b.InitHirate();
    // 7六歩 then 3四歩 opens both bishops; the first player's bishop takes on 2二 and promotes.
    CBoardUndo undo[3];
    const CSST opening = MakeMove(b, MakePos(7, 7), MakePos(7, 6), 0);
    b.SaveUndo(undo[0]);
    b.Move(opening, undo[0]);
    const CSST reply = MakeMove(b, MakePos(3, 3), MakePos(3, 4), 0);
    b.SaveUndo(undo[1]);
    b.Move(reply, undo[1]);
    const CBoard beforeCapture = b;
    const CSST capture = MakeMove(b, MakePos(8, 8), MakePos(2, 2), 1);
    b.SaveUndo(undo[2]);
    // Raising the top after SaveUndo leaves the capture only five log slots, too few for its
    // entries, so the Move sets m_bOverflow.
    undo[2].m_nTop = UNDO_LOG_MAX - 5;  // as if the log were nearly full already
    b.Move(capture, undo[2]);
    EXPECT_EQ(1, undo[2].m_bOverflow);
    ExpectMatchesRecompute(b, "after the capture");
    // With the log overflowed, UnMove rebuilds the position instead of replaying the log. Attacker
    // lists may then come back in another order, so the record is compared field by field rather
    // than with SameRecord.
    b.UnMove(undo[2], capture);
    // The pieces, squares and counts are back; only the order inside attacker lists may differ.
    ExpectMatchesRecompute(b, "after the unmove");
    EXPECT_EQ(0, std::memcmp(beforeCapture.m_Koma, b.m_Koma, sizeof b.m_Koma));
    EXPECT_EQ(0, std::memcmp(beforeCapture.m_pKomaKiki, b.m_pKomaKiki, sizeof b.m_pKomaKiki));
    EXPECT_EQ(beforeCapture.m_nHash, b.m_nHash);
    EXPECT_EQ(1, b.Check());
}

TEST_F(BoardMoveTest, CheckReportsAndKeepsAFaultyCount)
{
    CBoard b;
    b.InitHirate();
    EXPECT_EQ(1, b.Check());
    EXPECT_EQ("", TakeLog());

    const int pos = MakePos(5, 5);
    // A single wrong count on 5五: the position says 1 where a rebuild gives 0.
    b.m_pKiki[0][pos]++;
    const CBoard faulty = b;
    EXPECT_EQ(0, b.Check());
    const std::string log = TakeLog();
    // The diagnostic names the side, the square, the correct value and the wrong one.
    EXPECT_NE(std::string::npos, log.find(" *** m_pKiki利きエラー *** 手番:0 X:5 Y:5 正:0 誤:1\r\n"));
    // Check only reports; the faulty count stays on the board.
    EXPECT_TRUE(SameRecord(faulty, b));
}

TEST_F(BoardMoveTest, CheckFailsOnAttackerListAndSlideCountFaults)
{
    // A wrong attacker in a list, and a wrong slide count, are faults even though the counts and
    // the per-piece entries agree with a rebuild.
    CBoard b;
    b.InitHirate();
    const int pos = MakePos(2, 7);  // the rook's slide and the pawn square
    const int rook = IndexAt(b, 2, 8);
    // In the even game 2七 is attacked only by the rook, which heads the list.
    ASSERT_EQ(1, b.m_pKiki[0][pos]);
    ASSERT_EQ(rook, b.m_pKikiKomaList[0][pos][0]);
    // The rook is swapped for the piece on 5九, which does not attack 2七. The count stays 1, so
    // only the list is wrong.
    b.m_pKikiKomaList[0][pos][0] = static_cast<std::uint8_t>(IndexAt(b, 5, 9));
    EXPECT_EQ(0, b.Check());
    EXPECT_NE(std::string::npos, TakeLog().find("★ 利きリストが誤っています (X:2 Y:7)"));

    // A fresh set-up clears the first fault before the second one is made.
    b.InitHirate();
    // The slide count is zeroed while the list still names the rook.
    b.m_pTobiKiki[0][pos] = 0;
    EXPECT_EQ(0, b.Check());
    EXPECT_NE(std::string::npos, TakeLog().find("★ 飛び利きの数が誤っています 先後:[0](X:2 Y:7) m_pKikiKomaList:1 m_pTobiKiki:0"));
}

TEST_F(BoardMoveTest, DumpKomaKikiShowsTheRookOfTheEvenGame)
{
    CBoard b;
    b.InitHirate();
    // Dumps the per-square entries of the even game's rook.
    const std::string dump = b.DumpKomaKiki(IndexAt(b, 2, 8));
    std::string want = "  ９ ８ ７ ６ ５ ４ ３ ２ １\r\n+---------------------------+\r\n";
    for (int rank = 1; rank <= 9; rank++) {
        want += "|";
        for (int file = 9; file >= 1; file--) {
            const char* cell = " ・";
            if (rank == 7 && file == 2)
                cell = "  3";
            else if (rank == 6 && file == 2)
                cell = " 81";
            else if (rank == 8 && file >= 3 && file <= 8)
                cell = "  5";
            else if (rank == 8 && file == 1)
                cell = "  6";
            else if (rank == 9 && file == 2)
                cell = "  8";
            want += cell;
        }
        // Each row ends with the rank as a kanji numeral, indexed by rank.
        want += std::string("|") + g_szKanjiNum[rank] + "\r\n";
    }
    want += "+---------------------------+\r\n";
    EXPECT_EQ(want, dump);
}

TEST_F(BoardMoveTest, DumpKikiListNamesTheAttackersSquareBySquare)
{
    CBoard b = FromPieces({{KIND_OU, 0, 9, 9, 0}, {KIND_OU, 1, 1, 1, 0}, {KIND_HI, 0, 5, 9, 0}, {KIND_KIN, 0, 5, 8, 0}});
    const std::string list = b.DumpKikiList(0);
    // 5七 lists the rook, through its x-ray, ahead of the gold.
    EXPECT_NE(std::string::npos, list.find("5,7: 飛 金 \r\n")) << list;
    // DumpKiki opens with a heading naming side 0's attacks.
    EXPECT_NE(std::string::npos, b.DumpKiki(0).find("●先手の利き\r\n")) << b.DumpKiki(0);
}

}  // namespace

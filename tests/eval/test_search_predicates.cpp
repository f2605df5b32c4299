// The search-side position tests. Mate in one is checked against a brute-force search written with the
// plain move generator of the rules tests: every legal move of the attacker, then whether the defender
// has any legal reply. The other tests run on small tables of positions.
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../board/naive_rules.h"
#include "board/random_positions.h"
#include "evaluate_test_util.h"

namespace {

// ---- Brute force.

// The defender, to move, has at least one legal reply (pawn-drop mates are not replies).
bool HasLegalReply(CBoard& b)
{
    // Goes through the defender's pseudo-legal moves and stops at the first real reply. A move
    // that would take the other king is skipped. A move counts only when the mover's own king is
    // safe after it and it is not a pawn drop that mates. No moves at all, as in checkmate, gives
    // false.
    for (const CSST& m : naive::Pseudo(b)) {
        // A capture whose victim is a king is passed over, so it never counts as a defence against
        // the mate.
        if (m.m_nGetIndex != NO_INDEX && m.m_nGetKind == KIND_OU)
            continue;
        // Both tests run on the same move: KingSafeAfter rules out moves into or staying in check,
        // and PawnDropMates removes pawn drops that would mate.
        if (naive::KingSafeAfter(b, m) && !naive::PawnDropMates(b, m))
            return true;
    }
    // Reached only when every pseudo-legal move failed one of the tests above.
    return false;
}

// Every legal move of the side to move that checks and leaves the opponent without a legal reply.
std::vector<CSST> BruteForceMates(CBoard& b)
{
    // Collects every legal move that gives check and after which the defender has no reply.
    std::vector<CSST> mates;
    for (const CSST& m : naive::Legal(b)) {
        // ChecksAfter is tested first, so the reply search under WithMove runs only for checking
        // moves. A move that merely leaves the defender stuck without check is never counted as a
        // mate.
        if (naive::ChecksAfter(b, m) && !naive::WithMove(b, m, [](CBoard& a) { return HasLegalReply(a); }))
            mates.push_back(m);
    }
    return mates;
}

// Compares source, destination, piece kind, promotion and owner only. A move from FindMate1Ply
// therefore matches a brute-force move even if capture details such as m_nGetIndex are filled
// differently.
bool SameMove(const CSST& a, const CSST& b)
{
    return a.m_nSrcPos == b.m_nSrcPos && a.m_nAfterPos == b.m_nAfterPos && a.m_nSrcKind == b.m_nSrcKind &&
           a.m_bAfterNari == b.m_bAfterNari && a.m_nSrcOwner == b.m_nSrcOwner;
}
// Linear search with SameMove; the move lists here are small.
bool Contains(const std::vector<CSST>& moves, const CSST& m)
{
    for (const CSST& x : moves)
        if (SameMove(x, m))
            return true;
    return false;
}
// USI text of a move, used only in failure messages.
std::string Usi(const CSST& m)
{
    std::string text;
    m.GetUSI(text);
    return text;
}

// ---- Mate in one: a table of mates and near misses, the attacker to move.

struct CMateCase {
    // Short description of the case, passed to SCOPED_TRACE.
    const char* name;
    const char* sfen;
    // Compared against the USI text of the found move.
    const char* found;  // the move FindMate1Ply gives, "" for none
    // Independent of found: a row may have bMate true and found empty when the mate lies outside
    // the patterns FindMate1Ply tries.
    bool bMate;         // the brute force finds some mate in one
};

// Each row fixes both the exact move FindMate1Ply must return and whether any mate in one exists.
// The rows with an empty move but bMate true are the pinned-defender and discovered-double-check
// cases.
const CMateCase s_mateCases[] = {
    // Drops next to the king.
    {"gold on the king's head, protected by a pawn", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b", true},
    {"the same for the second player", "4k4/9/9/9/9/9/4p4/9/4K4 w g 1", "G*5h", true},
    {"unprotected head: the king takes the gold", "4k4/9/9/9/9/9/9/9/4K4 b G 1", "", false},
    {"silver on the head leaves the king two squares", "4k4/9/4P4/9/9/9/9/9/4K4 b S 1", "", false},
    {"rook on the head of a corner king, a knight covers the side", "8k/9/6N2/9/8L/9/9/9/4K4 b R 1", "R*1b", true},
    {"gold protected by a lance through the drop square", "kn7/9/2G6/9/L8/9/9/9/4K4 b G 1", "G*9b", true},
    {"pawn-drop mate is not a move", "kn7/9/2G6/9/L8/9/9/9/4K4 b P 1", "", false},
    {"the drop blocks its own rook's cover of a flight square", "3nkg3/R8/4N4/9/9/9/9/9/4K4 b G 1", "", false},
    {"attacker in check: the drop does not answer it", "4k4/9/4P4/9/9/9/9/9/4K3r b G 1", "", false},
    {"a pinned defender would take the gold: only the brute force sees the mate",
     "4k4/5g3/4P4/9/8B/9/9/9/4K4 b G 1", "", true},
    // Knight checks against a king whose neighbours are all taken.
    {"knight drop on a smothered king", "3gks3/3nnn3/9/9/9/9/9/9/4K4 b N 1", "N*6c", true},
    {"knight jump on a smothered king", "3gks3/3nnn3/9/9/4N4/9/9/9/4K4 b - 1", "5e6c", true},
    {"the jumping knight is pinned to its own king", "3gks3/3nnn3/9/4r4/4N4/9/9/9/4K4 b - 1", "", false},
    {"discovered double check by the knight: not one of the patterns",
     "3gks3/3n1n3/9/9/4N4/9/9/4R4/K8 b - 1", "", true},
    // A pawn pushed to the king's head.
    {"supported pawn promotes on the king's head", "4k4/9/4PG3/9/9/9/9/9/4K4 b - 1", "5c5b+", true},
    {"unsupported pawn push", "4k4/9/4P4/9/9/9/9/9/4K4 b - 1", "", false},
    // A king on its back rank.
    {"gold steps in front of the king, silver supports", "4k4/9/4SG3/9/9/9/9/9/4K4 b - 1", "4c5b", true},
    {"the gold is pinned: the silver promotes instead", "4kr3/9/4SG3/9/9/9/9/9/5K3 b - 1", "5c5b+", true},
    // No enemy king.
    {"no king to mate", "9/9/4P4/9/9/9/9/9/4K4 b G 1", "", false},
};

class MateInOneTest : public CEngineFixture {};

TEST_F(MateInOneTest, TableAgreesWithBruteForce)
{
    for (const CMateCase& c : s_mateCases) {
        SCOPED_TRACE(c.name);
        // Position comes from the engine fixture; the search is run for the side to move given in
        // the SFEN.
        CBoard b = Position(c.sfen);
        // Byte copy kept so that the memcmp below can prove FindMate1Ply undoes every trial move.
        const CBoard before = b;
        CSST mate;
        // Sentinel owner: when nothing is found the search must overwrite it with 255, which
        // proves the move was cleared.
        mate.m_nSrcOwner = 7;
        const int found = b.FindMate1Ply(b.m_nSide, mate);
        EXPECT_EQ(0, std::memcmp(&before, &b, sizeof b)) << "the board is restored";
        // Run on the board FindMate1Ply has just handled, which the memcmp above showed to be
        // unchanged.
        const std::vector<CSST> mates = BruteForceMates(b);
        EXPECT_EQ(c.bMate, !mates.empty());
        // An empty expected move means FindMate1Ply must report nothing, whatever the brute force
        // found.
        if (*c.found == '\0') {
            EXPECT_EQ(0, found) << Usi(mate);
            EXPECT_EQ(255, mate.m_nSrcOwner) << "the move is cleared";
            continue;
        }
        ASSERT_EQ(1, found);
        EXPECT_EQ(c.found, Usi(mate));
        // The found move must be one of the brute-force mates, not only have the expected text.
        EXPECT_TRUE(Contains(mates, mate)) << Usi(mate) << " is no mate";
        // The capture index must be the piece that stood on the destination before the search, or
        // NO_INDEX when that square was empty.
        EXPECT_EQ(before.Board[mate.m_nAfterPos] == SQ_EMPTY ? NO_INDEX : before.Board[mate.m_nAfterPos],
                  mate.m_nGetIndex);
    }
}

// Small seeded positions around a king on the second player's side: every mate the search reports is a
// real one, and every mate by a drop next to the king onto a square only the king defends is found.
CBoard RandomMateProblem(std::mt19937& rng)
{
    // Draws random positions until one loads, leaves the second player out of check and has no
    // stranded piece.
    for (;;) {
        // Indexed as grid[rank - 1][9 - file], so each row reads in SFEN order from the ninth file
        // to the first. For example, file 1, rank 1 is grid[0][8], the last cell of the first SFEN
        // rank.
        char grid[9][9];
        for (auto& row : grid)
            for (char& c : row)
                c = 0;
        // Off-board or occupied squares are refused, so a random placement that misses just drops
        // that piece.
        auto place = [&](int file, int rank, char piece) {
            if (file < 1 || file > 9 || rank < 1 || rank > 9 || grid[rank - 1][9 - file] != 0)
                return false;
            grid[rank - 1][9 - file] = piece;
            return true;
        };
        // The second player's king is on rank 1 or 2, near its back rank.
        const int kf = 1 + static_cast<int>(rng() % 9), kr = 1 + static_cast<int>(rng() % 2);
        place(kf, kr, 'k');
        // The first player's king is on rank 9, with its file drawn at random.
        place(1 + static_cast<int>(rng() % 9), 9, 'K');
        const char* defenders = "gsnlpb";
        const char* attackers = "GSNLPRB";
        // Zero to three defenders within two files and one rank of the king.
        const int nDefenders = static_cast<int>(rng() % 4);
        for (int i = 0; i < nDefenders; i++)
            place(kf + static_cast<int>(rng() % 5) - 2, kr + static_cast<int>(rng() % 3) - 1, defenders[rng() % 6]);
        // One to three attackers within three files, one to four ranks below the king.
        const int nAttackers = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < nAttackers; i++)
            place(kf + static_cast<int>(rng() % 7) - 3, kr + 1 + static_cast<int>(rng() % 4),
                  attackers[rng() % 7]);
        std::string sfen;
        // Runs of empty cells become digits. A rank that is all empty becomes "9".
        for (int r = 0; r < 9; r++) {
            int empty = 0;
            for (int c = 0; c < 9; c++) {
                if (grid[r][c] == 0) {
                    empty++;
                    continue;
                }
                if (empty)
                    sfen += std::to_string(empty);
                empty = 0;
                sfen += grid[r][c];
            }
            if (empty)
                sfen += std::to_string(empty);
            if (r < 8)
                sfen += '/';
        }
        // Each of R, B, G, S, N and L goes to the first player's hand with chance one in three.
        std::string hand;
        for (const char* h = "RBGSNL"; *h; h++)
            if (rng() % 3 == 0)
                hand += *h;
        // A lowercase p puts a pawn in the second player's hand, with chance one in four.
        if (rng() % 4 == 0)
            hand += 'p';
        // The first player is always to move.
        sfen += " b " + (hand.empty() ? std::string("-") : hand) + " 1";
        CBoard b{};
        if (b.InitSFEN(sfen) != 1)
            continue;
        const int wk = naive::KingSq(b, 1);
        // With the first player to move, an attack on the second player's king would make the
        // position illegal.
        if (naive::Attacked(b, wk, 0))
            continue;  // the second player would be in check with the first to move
        // Pieces that could never move again are not legal placements.
        bool bDead = false;
        // Any unpromoted piece that naive::Dead rejects on its square sends the position back for
        // another draw.
        for (int s = 0; s < BOARD_SIZE; s++)
            if (naive::IsPiece(b, s) && !b.m_Koma[b.Board[s]].m_bNari &&
                naive::Dead(naive::OwnerAt(b, s), b.m_Koma[b.Board[s]].m_nKind, s))
                bDead = true;
        if (!bDead)
            return b;
    }
}

// A drop of a rook, bishop, gold, silver or lance next to the king onto a square no other defender reaches.
bool IsContactDropOnKingOnly(const CBoard& b, const CSST& m)
{
    // Pawn and knight drops are excluded, as are board moves.
    if (m.m_nSrcPos != POS_HAND || m.m_nSrcKind == KIND_FU || m.m_nSrcKind == KIND_KEI)
        return false;
    const int king = naive::KingSq(b, 1);
    // Difference between the drop square and the second player's king. The eight values accepted
    // below are the king's neighbours in this square numbering.
    const int d = m.m_nAfterPos - king;
    if (d != -18 && d != -17 && d != -16 && d != -1 && d != 1 && d != 16 && d != 17 && d != 18)
        return false;
    // Any second-player piece other than the king that reaches the drop square disqualifies the
    // move. The king itself always reaches it, being adjacent.
    for (int s = 0; s < BOARD_SIZE; s++)
        if (s != king && naive::IsPiece(b, s) && naive::OwnerAt(b, s) == 1 && naive::PieceAttacks(b, s, m.m_nAfterPos))
            return false;
    return true;
}

TEST_F(MateInOneTest, RandomProblemsAgreeWithBruteForce)
{
    // Fixed seed, so the 400 problems are the same on every run.
    std::mt19937 rng(20240612u);
    int nFound = 0, nContactMates = 0;
    for (int i = 0; i < 400; i++) {
        CBoard b = RandomMateProblem(rng);
        SCOPED_TRACE(b.GetSFENString(0));
        CSST mate;
        // Searches for the first player, who is always to move in these problems.
        const int found = b.FindMate1Ply(0, mate);
        const std::vector<CSST> mates = BruteForceMates(b);
        if (found) {
            nFound++;
            // Soundness: every move the search reports must be a brute-force mate.
            EXPECT_TRUE(Contains(mates, mate)) << Usi(mate) << " is no mate";
            // A pawn-drop mate must never be offered.
            EXPECT_FALSE(mate.m_nSrcPos == POS_HAND && mate.m_nSrcKind == KIND_FU);
        }
        bool bContactMate = false;
        // Completeness is demanded only for mates by a contact drop that only the king guards
        // against.
        for (const CSST& m : mates)
            bContactMate = bContactMate || IsContactDropOnKingOnly(b, m);
        if (bContactMate) {
            nContactMates++;
            // Any mate may be returned here, not necessarily the contact drop.
            EXPECT_EQ(1, found) << "a contact drop mates";
        }
    }
    // The sample must hold mates of the kind the search looks for, or the comparison says nothing.
    EXPECT_GE(nFound, 10);
    // Both counts must reach ten, so the seeded sample really tests the search and the
    // contact-drop rule.
    EXPECT_GE(nContactMates, 10);
}

// ---- Mate likelihood.

class TsumeLikelihoodTest : public CEngineFixture {};

TEST_F(TsumeLikelihoodTest, HandsWithoutKingTerms)
{
    // With every parameter zero, only the hand terms are left. The table then shows own hand
    // weighted R5 B5 G7 S5 N3 L2 P1, minus 0.3 times the opponent's hand on the same weights. For
    // example, the second player holding two golds gives 14 − 0.3 × 28 = 5.6.
    ZeroParameters();
    struct {
        const char* sfen;
        int side;
        double expected;
    } cases[] = {
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, 0.0},
        {"4k4/9/9/9/9/9/9/9/4K4 b G 1", 0, 7.0},
        {"4k4/9/9/9/9/9/9/9/4K4 b G 1", 1, -2.1},
        {"4k4/9/9/9/9/9/9/9/4K4 w RBGSNLP2g 1", 0, 5 + 5 + 7 + 5 + 3 + 2 + 1 - 0.3 * 14},
        {"4k4/9/9/9/9/9/9/9/4K4 w RBGSNLP2g 1", 1, 14 - 0.3 * 28},
        {"9/9/9/9/9/9/9/9/4K4 b G 1", 0, 0.0},  // no enemy king
    };
    // EXPECT_NEAR because results such as -2.1 are fractions.
    for (const auto& c : cases) {
        CBoard b = Position(c.sfen);
        EXPECT_NEAR(c.expected, b.GetTsumeLikelihood(c.side), 1e-9) << c.sfen << " side " << c.side;
    }
}

TEST_F(TsumeLikelihoodTest, KingTermsReadFromTheEnemyKingsSide)
{
    // With the real parameters a king whose guard is broken is closer to mate, and the estimate of a side
    // is the same as that of the other side in the colour-flipped position.
    std::mt19937 rng(77u);
    // Playouts that fail are skipped, so fewer than 20 positions may be checked.
    for (int i = 0; i < 20; i++) {
        CBoard b;
        if (!RandomPlayout(rng, 30 + i * 4, b))
            continue;
        CBoard flipped = b;
        ASSERT_EQ(1, flipped.Reverse());
        // A side's estimate must equal the other side's estimate on the colour-flipped board.
        for (int side = 0; side < 2; side++)
            EXPECT_NEAR(b.GetTsumeLikelihood(side), flipped.GetTsumeLikelihood(side ^ 1), 1e-9)
                << b.GetSFENString(0);
    }
    CBoard safe = Position("4k4/3gsg3/9/9/9/9/9/9/4K4 b - 1");
    CBoard open = Position("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    // Only a difference between the two kings is required, not its direction.
    EXPECT_NE(safe.GetTsumeLikelihood(0), open.GetTsumeLikelihood(0));
}

// ---- The other predicates, each on a small table of positions.

struct CPredicateCase {
    const char* name;
    const char* sfen;
    // Expected return of the predicate for the case.
    int expected;
};

class PredicateTest : public CEngineFixture {
protected:
    // Loads each case on a fresh board and compares fn's result, so a lambda can call any
    // predicate.
    template <class Fn>
    void Run(const CPredicateCase* pCases, int n, Fn fn)
    {
        for (int i = 0; i < n; i++) {
            CBoard b = Position(pCases[i].sfen);
            EXPECT_EQ(pCases[i].expected, fn(b)) << pCases[i].name << ": " << pCases[i].sfen;
        }
    }
    // The index of the piece on a square.
    static int At(const CBoard& b, int file, int rank) { return b.Board[MakePos(file, rank)]; }
};

// The lambda asks IsKeimaFork of every knight on the board, of either side, and answers 1 if any
// one forks.
TEST_F(PredicateTest, KeimaFork)
{
    const CPredicateCase cases[] = {
        {"knight forks a knight and a gold", "4k4/9/2n1g4/9/3N5/9/9/9/4K4 b - 1", 1},
        {"a lance instead of the knight", "4k4/9/2l1g4/9/3N5/9/9/9/4K4 b - 1", 0},
        {"one jump square empty", "4k4/9/4g4/9/3N5/9/9/9/4K4 b - 1", 0},
        {"one jump square holds an own piece", "4k4/9/2G1g4/9/3N5/9/9/9/4K4 b - 1", 0},
        {"king and rook", "9/9/2r1k4/9/3N5/9/9/9/4K4 b - 1", 1},
        {"promoted knight", "4k4/9/2n1g4/9/3+N5/9/9/9/4K4 b - 1", 0},
        {"second player's knight", "4k4/9/9/9/5n3/9/4G1B2/9/4K4 w - 1", 1},
        {"knight at the edge jumps off the board", "4k4/9/7g1/9/8N/9/9/9/4K4 b - 1", 0},
    };
    Run(cases, std::size(cases), [](CBoard& b) {
        for (int i = 0; i < b.m_nKomaNum; i++)
            if (b.m_Koma[i].m_nKind == KIND_KEI && b.IsKeimaFork(i))
                return 1;
        return 0;
    });
    CBoard hand = Position("4k4/9/9/9/9/9/9/9/4K4 b N 1");
    // A knight in hand, reached through its hand index, must not count as forking.
    EXPECT_EQ(0, hand.IsKeimaFork(hand.GetMochigomaIndex(KIND_KEI, 0))) << "a knight in hand";
}

TEST_F(PredicateTest, WeakSquareNearKing)
{
    const CPredicateCase cases[] = {
        {"empty square attacked evenly, gold in hand", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 1},
        {"the same without a gold or silver in hand", "4k4/9/4P4/9/9/9/9/9/4K4 b N 1", 0},
        {"side attacks a neighbour more often", "4k4/9/4PG3/9/9/9/9/9/4K4 b - 1", 1},
        {"neighbours out of reach", "4k4/9/9/9/9/9/9/9/4K4 b GS 1", 0},
        {"second player to move", "4k4/9/9/9/9/9/4p4/9/4K4 w s 1", 1},
        {"no enemy king", "9/9/4P4/9/9/9/9/9/4K4 b G 1", 0},
    };
    // The tests use only positions where the side to move is the attacker.
    Run(cases, std::size(cases), [](CBoard& b) { return b.HasWeakSquareNearKing(); });
}

TEST_F(PredicateTest, KingAttackSquare)
{
    const CPredicateCase cases[] = {
        {"neighbour outnumbered", "4k4/9/4PG3/9/9/9/9/9/4K4 b - 1", 1},
        {"outnumbered neighbour holds an enemy piece", "4k4/5g3/5PG2/9/9/9/9/9/4K4 b - 1", 1},
        {"equal and empty with a silver in hand", "4k4/9/4P4/9/9/9/9/9/4K4 b S 1", 1},
        {"knight in hand, drop squares attacked by the enemy", "4k4/3s1s3/4P4/9/9/9/9/9/4K4 b N 1", 0},
        {"knight in hand, drop square free", "4k4/9/9/9/9/9/9/9/4K4 b N 1", 1},
        {"knight drop squares held by the enemy", "4k4/9/3n1n3/9/9/9/9/9/4K4 b N 1", 0},
        {"nothing to attack with", "4k4/9/9/9/9/9/9/9/4K4 b P 1", 0},
        {"second player", "4k4/9/9/9/9/9/3gp4/9/4K4 w - 1", 1},
        {"no enemy king", "4k4/9/9/9/9/9/9/9/9 w N 1", 0},
    };
    // The cases cover neighbours outnumbered by the attacker, drops of silvers and knights, and a
    // missing enemy king.
    Run(cases, std::size(cases), [](CBoard& b) { return b.HasKingAttackSquare(); });
}

TEST_F(PredicateTest, CanPromoteNext)
{
    const CPredicateCase cases[] = {
        {"rook with an open file into the zone", "4k4/9/9/9/9/9/9/1R7/4K4 b - 1", 1},
        {"rook's file held by the enemy in the zone", "4k4/1g7/1p7/9/9/9/9/1R7/4K4 b - 1", 0},
        {"rook blocked by an own pawn", "4k4/9/9/9/9/9/1P7/1R7/4K4 b - 1", 0},
        {"rook on the fourth rank: sideways stays outside the zone", "4k4/9/1G7/1R7/9/9/9/9/4K4 b - 1", 0},
        {"rook in the zone: sideways counts", "4k4/1G7/1R7/1G7/9/9/9/9/4K4 b - 1", 1},
        {"bishop's forward diagonal reaches the zone", "4k4/9/9/9/9/9/9/7B1/4K4 b - 1", 1},
        {"bishop's forward diagonals blocked", "4k4/9/9/9/9/9/6P1P/7B1/4K4 b - 1", 0},
        {"silver on the fourth rank", "4k4/9/9/2S6/9/9/9/9/4K4 b - 1", 1},
        {"silver on the fifth rank", "4k4/9/9/9/2S6/9/9/9/4K4 b - 1", 0},
        {"knight's jump squares held evenly", "4k4/1g1g5/9/9/2N6/9/9/9/4K4 b - 1", 0},
        {"knight on the fifth rank with a supported jump square", "4k4/9/9/2G6/2N6/9/9/9/4K4 b - 1", 1},
        {"lance far back with an open file", "4k4/9/9/9/9/9/9/9/L3K4 b - 1", 1},
        {"lance file held by a defended rook", "1g2k4/r8/9/9/9/9/9/9/L3K4 b - 1", 0},
        {"pawn on the fourth rank", "4k4/9/9/2P6/2L6/9/9/9/4K4 b - 1", 1},
        {"pawn on the fourth rank, square ahead contested", "4k4/2g6/9/2P6/9/9/9/9/4K4 b - 1", 0},
        {"second player's pawn backed by its lance", "4k4/9/9/9/6l2/6p2/9/9/4K4 w - 1", 1},
        {"lance on the board's last square, 1九", "4k4/9/9/9/9/9/9/9/4K3L b - 1", 1},
        {"nothing to promote", "4k4/9/9/9/9/9/9/9/4K4 b G 1", 0},
    };
    // The cases cover each piece kind near or behind the promotion zone, and the board's last
    // square.
    Run(cases, std::size(cases), [](CBoard& b) { return b.CanPromoteNext(); });
}

TEST_F(PredicateTest, CaptureThreat)
{
    struct {
        const char* name;
        const char* sfen;
        int bSkipPawns;
        int expected;
    } cases[] = {
        {"undefended silver attacked", "4k4/9/9/9/4s4/4P4/9/9/4K4 b - 1", 0, 1},
        {"defended gold attacked by a pawn", "4k4/9/4s4/4g4/4P4/9/9/9/4K4 b - 1", 0, 1},
        {"defended gold attacked by a knight", "4k4/9/4p4/4g4/9/3N5/9/9/4K4 b - 1", 0, 1},
        {"defended gold attacked by a rook only", "4k4/9/4p4/4g4/9/9/9/4R4/4K4 b - 1", 0, 0},
        {"defended pawn attacked by a silver", "4k4/9/4g4/4p4/4S4/9/9/9/4K4 b - 1", 0, 0},
        {"undefended pawn", "4k4/9/9/4p4/4S4/9/9/9/4K4 b - 1", 0, 1},
        {"undefended pawn skipped", "4k4/9/9/4p4/4S4/9/9/9/4K4 b - 1", 1, 0},
        {"rook behind a lance: only the rook attacks", "4k4/9/4p4/4g4/4R4/4L4/9/9/4K4 b - 1", 0, 0},
        {"undefended silver on the first square, 9一", "s3k4/G8/9/9/9/9/9/9/4K4 b - 1", 0, 1},
        {"undefended silver on the last square, 1九", "4k4/9/9/9/9/9/9/8G/4K3s b - 1", 0, 1},
    };
    // Each case is checked for the first player and, on the colour-flipped board, for the second
    // player with the same expected result.
    for (const auto& c : cases) {
        CBoard b = Position(c.sfen);
        // bSkipPawns set to 1 makes an undefended pawn no longer count as a threat.
        EXPECT_EQ(c.expected, b.HasCaptureThreat(0, c.bSkipPawns)) << c.name;
        CBoard flipped = b;
        ASSERT_EQ(1, flipped.Reverse());
        EXPECT_EQ(c.expected, flipped.HasCaptureThreat(1, c.bSkipPawns)) << c.name << " (second player)";
    }
}

TEST_F(PredicateTest, ThreatOnBetterPiece)
{
    struct {
        const char* name;
        const char* sfen;
        int file, rank;
        int expected;
    } cases[] = {
        {"silver attacks a gold", "4k4/9/9/4g4/4S4/9/9/9/4K4 b - 1", 5, 5, 1},
        {"gold attacks a silver", "4k4/9/9/4s4/4G4/9/9/9/4K4 b - 1", 5, 5, 0},
        {"gold attacks a gold", "4k4/9/9/4g4/4G4/9/9/9/4K4 b - 1", 5, 5, 1},
        {"pawn attacks an unpromoted pawn", "4k4/9/9/4p4/4P4/9/9/9/4K4 b - 1", 5, 5, 0},
        {"pawn attacks a promoted pawn", "4k4/9/9/4+p4/4P4/9/9/9/4K4 b - 1", 5, 5, 1},
        {"lance x-rays a rook behind its own pawn", "4k4/9/4r4/4P4/4L4/9/9/9/4K4 b - 1", 5, 5, 0},
        {"rook slides onto a dragon", "4k4/4+r4/9/9/4R4/9/9/9/4K4 b - 1", 5, 5, 1},
        {"silver attacks a gold on the last square, 1九", "4k4/9/9/9/9/9/9/7S1/4K3g b - 1", 2, 8, 1},
        {"silver attacks a gold on the first square, 9一", "g3k4/1S7/9/9/9/9/9/9/4K4 b - 1", 8, 2, 1},
    };
    // file and rank give the attacking piece's square. At turns it into that piece's index, for
    // example the silver on 2八 in the 1九 case.
    for (const auto& c : cases) {
        CBoard b = Position(c.sfen);
        EXPECT_EQ(c.expected, b.HasThreatOnBetterPiece(At(b, c.file, c.rank))) << c.name;
    }
}

}  // namespace

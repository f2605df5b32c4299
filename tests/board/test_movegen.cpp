// Move generators: on positions from seeded random games every generator is compared with the plain
// generator of naive_rules.h; small positions show the promotion policies, the evasion rules, the order
// of drops, the formation steps, the promotion generator and a full list.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "board/movegen.h"
#include "naive_rules.h"

using namespace rulestest;

namespace {

// A generator's list over its own storage (not copyable: the list points into the array).
struct MoveList {
    CSST m_Buf[SST_LIST_MAX];
    CSSTBase m_List{m_Buf, SST_LIST_MAX};
    MoveList() = default;
    MoveList(const MoveList&) = delete;
    CSSTBase* operator->() { return &m_List; }
    const CSST& operator[](int i) const { return m_Buf[i]; }
    std::vector<CSST> Vector() const { return naive::ToVector(m_List); }
};

// The plain variant that promotion-preferred generation leaves out.
bool PolicyPLeavesOut(const CSST& m)
{
    if (m.m_nSrcPos == POS_HAND || m.m_bSrcNari || m.m_bAfterNari)
        return false;
    const int side = m.m_nSrcOwner;
    const bool bZone = naive::InZone(side, m.m_nSrcPos) || naive::InZone(side, m.m_nAfterPos);
    switch (m.m_nSrcKind) {
    case KIND_HI:
    case KIND_KAKU:
        return bZone;
    case KIND_FU:
        return naive::InZone(side, m.m_nAfterPos);
    case KIND_KYO:
        return naive::Ahead(side, m.m_nAfterPos) == 1;
    default:
        return false;
    }
}

template <class Pred>
std::vector<CSST> Filter(const std::vector<CSST>& moves, Pred pred)
{
    std::vector<CSST> out;
    for (const CSST& m : moves)
        if (pred(m))
            out.push_back(m);
    return out;
}

// The legal moves of a list after the full make-and-test.
std::vector<CSST> LegalPart(CBoard& b, MoveList& list)
{
    list->MarkLegal(b, 0);
    list->RemoveByScore(0);
    return list.Vector();
}

bool IsSubset(const std::vector<naive::MoveKey>& part, const std::vector<naive::MoveKey>& whole)
{
    return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

class MoveGenTest : public RulesTest {};

TEST_F(MoveGenTest, LegalMovesOfRandomPositionsMatchThePlainGenerator)
{
    ASSERT_GT(naive::Samples().size(), 800u);
    int nInCheck = 0;
    for (const naive::Sample& s : naive::Samples()) {
        CBoard b = s.m_Board;
        const std::string sfen = b.GetSFENString(1);
        const auto expected = naive::Keys(s.m_Legal);
        const auto expectedP = naive::Keys(Filter(s.m_Legal, [](const CSST& m) { return !PolicyPLeavesOut(m); }));

        MoveList list;
        GenLegalMoves(b, list.m_List);
        const auto got = naive::Keys(list.Vector());
        ASSERT_EQ(expected, got) << sfen;
        ASSERT_FALSE(naive::HasDuplicates(got)) << sfen;

        list->GenAll(b, b.m_nSide, 0, 0);
        ASSERT_EQ(expected, naive::Keys(LegalPart(b, list))) << sfen;
        list->GenAll(b, b.m_nSide, 0, 1);
        ASSERT_EQ(expectedP, naive::Keys(LegalPart(b, list))) << sfen;
        // The board moves with the evasion filter are those of GenAll with it, without the drops.
        list->GenAll(b, b.m_nSide, 1, 1);
        const auto boardMoves = naive::Keys(Filter(list.Vector(), [](const CSST& m) { return !m.IsDrop(); }));
        list->GenBoardMoves(b, b.m_nSide);
        ASSERT_EQ(boardMoves, naive::Keys(list.Vector())) << sfen;

        if (movegen::InCheck(b, b.m_nSide)) {
            nInCheck++;
            // Interposed pawn drops are not tested for the pawn-drop mate.
            list->GenEvasions(b, b.m_nSide, 1);
            const auto all = list.Vector();
            const auto evasions = Filter(all, [&](const CSST& m) { return !naive::PawnDropMates(b, m); });
            ASSERT_EQ(expectedP, naive::Keys(evasions)) << sfen;
            list->GenEvasions(b, b.m_nSide, 0);
            ASSERT_TRUE(IsSubset(naive::Keys(list.Vector()), naive::Keys(all))) << sfen;
            // The evasion filter only drops moves: what it keeps and survives the king test is legal.
            list->GenAll(b, b.m_nSide, 1, 1);
            ASSERT_TRUE(IsSubset(naive::Keys(LegalPart(b, list)), expectedP)) << sfen;
        }
        ASSERT_EQ(0, std::memcmp(&b, &s.m_Board, sizeof b)) << "the board was changed: " << sfen;
    }
    EXPECT_GT(nInCheck, 20);
}

TEST_F(MoveGenTest, DropsAndMovesToOneSquareMatchThePlainGenerator)
{
    for (const naive::Sample& s : naive::Samples()) {
        CBoard b = s.m_Board;
        const int side = b.m_nSide;
        const int enemy = side ^ 1;
        const std::string sfen = b.GetSFENString(1);
        const auto pseudo = naive::Pseudo(b);
        const auto drops = Filter(pseudo, [&](const CSST& m) { return m.IsDrop() && !naive::PawnDropMates(b, m); });
        MoveList list;

        if (!movegen::InCheck(b, side)) {
            list->GenDrops(b, side, 0, 1);
            ASSERT_EQ(naive::Keys(drops), naive::Keys(list.Vector())) << sfen;
            // Without bAllSquares a square that only the enemy attacks gets no drop.
            list->GenDrops(b, side, 0, 0);
            const auto defended = Filter(drops, [&](const CSST& m) {
                return !naive::Attacked(b, m.m_nAfterPos, enemy) || naive::Attacked(b, m.m_nAfterPos, side);
            });
            ASSERT_EQ(naive::Keys(defended), naive::Keys(list.Vector())) << sfen;
        }

        // Board moves onto each square, promotion preferred; the king only onto squares not attacked.
        for (int pos = MakePos(9, 1); pos <= MakePos(1, 9); pos++) {
            if (!IsBoardSquare(pos))
                continue;
            list->m_nSize = 0;
            list->GenMovesTo(b, side, pos);
            const auto onto = Filter(pseudo, [&](const CSST& m) {
                return !m.IsDrop() && m.m_nAfterPos == pos && !PolicyPLeavesOut(m) &&
                       !(m.m_nSrcKind == KIND_OU && naive::Attacked(b, pos, enemy));
            });
            ASSERT_EQ(naive::Keys(onto), naive::Keys(list.Vector())) << sfen << " square " << pos;
            // One piece at a time: the same moves.
            MoveList single;
            for (int i = 0; i < b.m_nKomaNum; i++)
                if (b.m_Koma[i].m_nOwner == side)
                    single->AddMoveTo(b, i, pos);
            ASSERT_EQ(naive::Keys(onto), naive::Keys(single.Vector())) << sfen << " square " << pos;
            if (b.Board[pos] == SQ_EMPTY) {
                list->m_nSize = 0;
                list->GenDropsTo(b, side, pos);
                const auto dropsTo = Filter(drops, [&](const CSST& m) { return m.m_nAfterPos == pos; });
                ASSERT_EQ(naive::Keys(dropsTo), naive::Keys(list.Vector())) << sfen << " square " << pos;
            }
        }
    }
}

TEST_F(MoveGenTest, CheckGeneratorsMatchThePlainGenerator)
{
    int nDiscovered = 0;
    for (const naive::Sample& s : naive::Samples()) {
        CBoard b = s.m_Board;
        const int side = b.m_nSide;
        const int enemy = side ^ 1;
        const int eking = naive::KingSq(b, enemy);
        if (eking < 0)
            continue;
        const std::string sfen = b.GetSFENString(1);
        const auto pseudo = naive::Pseudo(b);
        const auto pseudoKeys = naive::Keys(pseudo);
        MoveList list;

        // Checking drops: exactly the drops that check (the forbidden pawn-drop mate left out).
        const auto checkDrops = Filter(pseudo, [&](const CSST& m) {
            return m.IsDrop() && naive::ChecksAfter(b, m) && !naive::PawnDropMates(b, m);
        });
        list->GenCheckDrops(b, side);
        ASSERT_EQ(naive::Keys(checkDrops), naive::Keys(list.Vector())) << sfen;
        list->m_nSize = 0;
        list->GenNearDropChecks(b, side, eking);
        const auto safeCheckDrops = Filter(checkDrops, [&](const CSST& m) { return !naive::Attacked(b, m.m_nAfterPos, enemy); });
        ASSERT_EQ(naive::Keys(safeCheckDrops), naive::Keys(list.Vector())) << sfen;

        // Moves near the king: only real moves, each landing next to the king or checking it; every
        // board move that checks by the moving piece itself is there in some promotion form.
        list->m_nSize = 0;
        list->GenNearKing(b, side, 0);
        std::set<std::pair<int, int>> nearKing;
        for (const CSST& m : list.Vector()) {
            ASSERT_TRUE(std::binary_search(pseudoKeys.begin(), pseudoKeys.end(), naive::Key(m))) << sfen;
            const bool bNext = std::abs(PosRow(m.m_nAfterPos) - PosRow(eking)) <= 1 &&
                               std::abs(PosCol(m.m_nAfterPos) - PosCol(eking)) <= 1;
            ASSERT_TRUE(bNext || naive::ChecksAfter(b, m)) << sfen;
            nearKing.insert({m.m_nSrcIndex, m.m_nAfterPos});
        }
        // Discovered checks: every move that uncovers an own slider's line is among the blocker moves.
        const bool bInCheck = movegen::InCheck(b, side);
        list->m_nSize = 0;
        list->GenDiscoveredChecks(b, side);
        std::set<std::pair<int, int>> blockerMoves;
        for (const CSST& m : list.Vector()) {
            ASSERT_TRUE(std::binary_search(pseudoKeys.begin(), pseudoKeys.end(), naive::Key(m))) << sfen;
            blockerMoves.insert({m.m_nSrcIndex, m.m_nAfterPos});
        }
        for (const CSST& m : pseudo) {
            if (m.IsDrop() || (m.m_nSrcKind == KIND_OU && naive::Attacked(b, m.m_nAfterPos, enemy)))
                continue;
            const bool bDirect = naive::WithMove(b, m, [&](CBoard& a) { return naive::PieceAttacks(a, m.m_nAfterPos, eking); });
            if (bDirect && m.m_nSrcKind != KIND_OU) {
                ASSERT_TRUE(nearKing.count({m.m_nSrcIndex, m.m_nAfterPos})) << sfen;
            }
            if (!bDirect && naive::ChecksAfter(b, m) && !bInCheck) {
                nDiscovered++;
                ASSERT_TRUE(blockerMoves.count({m.m_nSrcIndex, m.m_nAfterPos})) << sfen;
            }
        }

        // Promotions: real promoting moves of unpromoted pieces; the safe ones are a part of them.
        list->GenPromotions(b, 0);
        const auto promotions = naive::Keys(list.Vector());
        for (const CSST& m : list.Vector()) {
            ASSERT_TRUE(m.m_bAfterNari && !m.m_bSrcNari) << sfen;
            ASSERT_TRUE(std::binary_search(pseudoKeys.begin(), pseudoKeys.end(), naive::Key(m))) << sfen;
        }
        list->GenPromotions(b, 1);
        ASSERT_TRUE(IsSubset(naive::Keys(list.Vector()), promotions)) << sfen;
    }
    EXPECT_GT(nDiscovered, 0);
}

// ---- Promotion policies on small positions.

TEST_F(MoveGenTest, RookInTheZonePromotesOnlyUnderPreferredPolicyAndBothWaysUnderFullChoice)
{
    CBoard b = FromSfen("4k4/9/7R1/9/9/9/9/9/4K4 b - 1");
    const int from = Sq(2, 3);
    MoveList list;
    list->GenAll(b, 0, 0, 1);
    for (const auto& [to, nari] : naive::MovesFrom(list.m_List, from))
        EXPECT_EQ(1, nari) << to;
    EXPECT_EQ(std::make_pair(Sq(2, 2), 1), naive::MovesFrom(list.m_List, from).front());
    list->GenAll(b, 0, 0, 0);
    const auto both = naive::MovesFrom(list.m_List, from);
    ASSERT_GE(both.size(), 2u);
    EXPECT_EQ(std::make_pair(Sq(2, 2), 0), both[0]);  // plain first, then promoting
    EXPECT_EQ(std::make_pair(Sq(2, 2), 1), both[1]);
}

TEST_F(MoveGenTest, PawnLanceAndKnightPromotionChoices)
{
    struct Case {
        const char* sfen;
        int from;
        int bPromoteOnly;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        // A pawn from row 4 to row 3: promotion only when preferred, both under full choice.
        {"4k4/9/9/4P4/9/9/9/9/4K4 b - 1", Sq(5, 4), 1, {{Sq(5, 3), 1}}},
        {"4k4/9/9/4P4/9/9/9/9/4K4 b - 1", Sq(5, 4), 0, {{Sq(5, 3), 0}, {Sq(5, 3), 1}}},
        // A pawn onto row 1 only promotes.
        {"4k4/8P/9/9/9/9/9/9/4K4 b - 1", Sq(1, 2), 1, {{Sq(1, 1), 1}}},
        {"4k4/8P/9/9/9/9/9/9/4K4 b - 1", Sq(1, 2), 0, {{Sq(1, 1), 1}}},
        // A lance: row 3 both ways, row 2 only promoting when preferred, row 1 only promoting.
        {"4k4/9/9/8L/9/9/9/9/4K4 b - 1", Sq(1, 4), 1, {{Sq(1, 3), 0}, {Sq(1, 3), 1}, {Sq(1, 2), 1}, {Sq(1, 1), 1}}},
        {"4k4/9/9/8L/9/9/9/9/4K4 b - 1", Sq(1, 4), 0,
         {{Sq(1, 3), 0}, {Sq(1, 3), 1}, {Sq(1, 2), 0}, {Sq(1, 2), 1}, {Sq(1, 1), 1}}},
        // A knight onto row 3 both ways under either policy; onto row 2 only promoting.
        {"4k4/9/9/9/7N1/9/9/9/4K4 b - 1", Sq(2, 5), 1, {{Sq(3, 3), 0}, {Sq(3, 3), 1}, {Sq(1, 3), 0}, {Sq(1, 3), 1}}},
        {"4k4/9/9/7N1/9/9/9/9/4K4 b - 1", Sq(2, 4), 0, {{Sq(3, 2), 1}, {Sq(1, 2), 1}}},
        // The second player's pawn from row 6 to row 7.
        {"4k4/9/9/9/9/4p4/9/9/4K4 w - 1", Sq(5, 6), 1, {{Sq(5, 7), 1}}},
    };
    for (const Case& c : cases) {
        CBoard b = FromSfen(c.sfen);
        MoveList list;
        list->GenAll(b, b.m_nSide, 0, c.bPromoteOnly);
        EXPECT_EQ(c.expected, naive::MovesFrom(list.m_List, c.from)) << c.sfen << " bPromoteOnly " << c.bPromoteOnly;
    }
}

TEST_F(MoveGenTest, KnightNearTheKingOnlyPromotesOntoRowThree)
{
    CBoard b = FromSfen("9/7k1/9/9/7N1/9/9/9/4K4 b - 1");
    MoveList list;
    list->GenNearKing(b, 0, 0);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{Sq(3, 3), 1}, {Sq(1, 3), 1}}), naive::MovesFrom(list.m_List, Sq(2, 5)));
    list->m_nSize = 0;
    list->GenPieceMoves(b, b.Board[Sq(2, 5)], 0, 0, 0);
    EXPECT_EQ(4, list->m_nSize);
}

TEST_F(MoveGenTest, SafeNearKingMovesNeedTheSquareHeld)
{
    // The pawn on 4c steps next to the king on 5a, where the king attacks as often as the pawn; the rook on
    // 8c reaches the king's file on 5c, guarded in the second position by the gold on 6b.
    const struct {
        const char* sfen;
        int bSafeOnly;
        bool bPawn;
        bool bRook;
    } cases[] = {
        {"4k4/9/1R3P3/9/9/9/9/9/4K4 b - 1", 0, true, true},
        {"4k4/9/1R3P3/9/9/9/9/9/4K4 b - 1", 1, false, true},
        {"4k4/3g5/1R3P3/9/9/9/9/9/4K4 b - 1", 0, true, true},
        {"4k4/3g5/1R3P3/9/9/9/9/9/4K4 b - 1", 1, false, false},
    };
    for (const auto& c : cases) {
        CBoard b = FromSfen(c.sfen);
        MoveList list;
        list->GenNearKing(b, 0, c.bSafeOnly);
        EXPECT_EQ(c.bPawn, !naive::MovesFrom(list.m_List, Sq(4, 3)).empty()) << c.sfen << " " << c.bSafeOnly;
        bool bRook = false;
        for (const auto& m : naive::MovesFrom(list.m_List, Sq(8, 3)))
            bRook = bRook || m.first == Sq(5, 3);
        EXPECT_EQ(c.bRook, bRook) << c.sfen << " " << c.bSafeOnly;
    }
}

// ---- Evasions.

TEST_F(MoveGenTest, DoubleCheckIsAnsweredByKingMovesOnly)
{
    // Rook on the file and bishop on the diagonal both check; a rook could take the bishop, a gold waits in hand.
    CBoard b = FromSfen("r3k4/9/9/9/B8/9/9/9/4R3K w g 1");
    MoveList list;
    list->GenEvasions(b, 1, 1);
    std::set<int> targets;
    for (const CSST& m : list.Vector()) {
        EXPECT_EQ(KIND_OU, m.m_nSrcKind);
        targets.insert(m.m_nAfterPos);
    }
    EXPECT_EQ((std::set<int>{Sq(6, 1), Sq(4, 1), Sq(4, 2)}), targets);
}

TEST_F(MoveGenTest, KingDoesNotStepBackAlongTheCheckingLine)
{
    CBoard b = FromSfen("9/4k4/9/9/4R4/9/9/9/8K w - 1");
    MoveList list;
    list->GenEvasions(b, 1, 1);
    std::set<int> targets;
    for (const CSST& m : list.Vector())
        targets.insert(m.m_nAfterPos);
    EXPECT_EQ((std::set<int>{Sq(6, 1), Sq(4, 1), Sq(6, 2), Sq(4, 2), Sq(6, 3), Sq(4, 3)}), targets);
}

TEST_F(MoveGenTest, UndefendedInterpositionsOnlyWithAllSquares)
{
    // King 5a checked by a rook on 5e; the gold on 4b covers 5b and 5c, the king 5b; a gold in hand.
    CBoard b = FromSfen("4k4/5g3/9/9/4R4/9/9/9/8K w g 1");
    auto interpositions = [&](int bAll) {
        MoveList list;
        list->GenEvasions(b, 1, bAll);
        std::vector<std::pair<int, int>> out;  // (from or 255, to) of the non-king moves
        for (const CSST& m : list.Vector())
            if (m.m_nSrcKind != KIND_OU)
                out.emplace_back(m.m_nSrcPos, m.m_nAfterPos);
        return out;
    };
    EXPECT_EQ((std::vector<std::pair<int, int>>{{Sq(4, 2), Sq(5, 2)}, {POS_HAND, Sq(5, 2)}, {POS_HAND, Sq(5, 3)}}),
              interpositions(0));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{Sq(4, 2), Sq(5, 2)},
                                                {Sq(4, 2), Sq(5, 3)},
                                                {POS_HAND, Sq(5, 2)},
                                                {POS_HAND, Sq(5, 3)},
                                                {POS_HAND, Sq(5, 4)}}),
              interpositions(1));
}

// ---- Drops, formation steps, promotions, capacity.

TEST_F(MoveGenTest, DropsRunFromTheOpponentsBackRowAndFilesNineToOne)
{
    CBoard first = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    CBoard second = FromSfen("4k4/9/9/9/9/9/9/9/4K4 w g 1");
    MoveList list;
    list->GenDrops(first, 0, 0, 1);
    ASSERT_EQ(79, list->m_nSize);
    EXPECT_EQ(Sq(9, 1), list[0].m_nAfterPos);
    EXPECT_EQ(Sq(1, 9), list[78].m_nAfterPos);
    list->GenDrops(second, 1, 0, 1);
    ASSERT_EQ(79, list->m_nSize);
    EXPECT_EQ(Sq(9, 9), list[0].m_nAfterPos);
    EXPECT_EQ(Sq(8, 9), list[1].m_nAfterPos);
    EXPECT_EQ(Sq(1, 1), list[78].m_nAfterPos);
}

TEST_F(MoveGenTest, FormationStepGoesToTheFirstBestSafeSquare)
{
    std::vector<int> values(2 * 8 * BOARD_SIZE, -1);
    auto value = [&](int side, int kind, int pos) -> int& { return values[(side * 8 + kind) * BOARD_SIZE + pos]; };
    value(0, KIND_OU, Sq(5, 9)) = 10;
    value(0, KIND_OU, Sq(6, 8)) = 20;  // first of the two best in the king's direction order
    value(0, KIND_OU, Sq(5, 8)) = 15;
    value(0, KIND_OU, Sq(4, 8)) = 20;
    value(0, KIND_KIN, Sq(4, 9)) = 5;  // the gold has nothing better than where it stands
    value(0, KIND_KIN, Sq(3, 8)) = 5;
    const struct {
        const char* sfen;
        int expectedTo;
    } cases[] = {
        {"4k4/9/9/9/9/9/9/9/4KG3 b - 1", Sq(6, 8)},
        {"4k4/9/9/9/9/2n6/9/9/4KG3 b - 1", Sq(4, 8)},  // the knight on 7f attacks 6h
    };
    for (const auto& c : cases) {
        CBoard b = FromSfen(c.sfen);
        MoveList list;
        list->GenByTable(b, 0, values.data());
        ASSERT_EQ(1, list->m_nSize) << c.sfen;
        EXPECT_EQ(Sq(5, 9), list[0].m_nSrcPos);
        EXPECT_EQ(c.expectedTo, list[0].m_nAfterPos) << c.sfen;
        EXPECT_EQ(0, list[0].m_bAfterNari);
    }
}

TEST_F(MoveGenTest, PromotionGenerator)
{
    // Bishop on 8h: its forward diagonal reaches the zone; from outside the zone no backward promotion.
    // Pawn on 3d promotes; pawn on 7e does not. Silver on 6d promotes stepping into the zone.
    CBoard b = FromSfen("4k4/9/9/3S2P2/2P6/9/9/1B7/4K4 b - 1");
    MoveList list;
    list->GenPromotions(b, 0);
    std::set<std::pair<int, int>> got;
    for (const CSST& m : list.Vector()) {
        EXPECT_EQ(1, m.m_bAfterNari);
        got.insert({m.m_nSrcPos, m.m_nAfterPos});
    }
    const std::set<std::pair<int, int>> expected = {
        {Sq(8, 8), Sq(3, 3)}, {Sq(8, 8), Sq(2, 2)}, {Sq(8, 8), Sq(1, 1)},  // 8h: 7g 6f 5e 4d are outside
        {Sq(3, 4), Sq(3, 3)},                                              // pawn
        {Sq(6, 4), Sq(7, 3)}, {Sq(6, 4), Sq(6, 3)}, {Sq(6, 4), Sq(5, 3)},  // silver forward steps
    };
    EXPECT_EQ(expected, got);

    // With bSafe a square the enemy attacks needs a second defender (the gold on 4c attacks 5c and 3c);
    // the pawn is exempt.
    CBoard guarded = FromSfen("4k4/9/5g3/3S2P2/9/9/9/9/4K4 b - 1");
    list->GenPromotions(guarded, 1);
    got.clear();
    for (const CSST& m : list.Vector())
        got.insert({m.m_nSrcPos, m.m_nAfterPos});
    EXPECT_EQ((std::set<std::pair<int, int>>{{Sq(3, 4), Sq(3, 3)}, {Sq(6, 4), Sq(7, 3)}, {Sq(6, 4), Sq(6, 3)}}), got);
}

TEST_F(MoveGenTest, AFullListStopsGrowing)
{
    CBoard b{};
    b.InitHirate();
    CSST buf[6];
    std::memset(static_cast<void*>(buf), 0xAB, sizeof buf);
    CSSTBase list(buf, 5);
    list.GenAll(b, 0, 0, 0);
    EXPECT_EQ(5, list.m_nSize);
    CSST sentinel;
    std::memset(static_cast<void*>(&sentinel), 0xAB, sizeof sentinel);
    EXPECT_EQ(0, std::memcmp(&buf[5], &sentinel, sizeof sentinel));
}

}  // namespace

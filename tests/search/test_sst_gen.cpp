// The staged move generator: cut thresholds, the hash move's depth, killers and recaptures, the phase
// gates, the in-check and mate-search schedules, every legal move given exactly once when nothing is
// cut, and two threads sharing one generator as at a split point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "../board/naive_rules.h"
#include "node_search_fixture.h"
#include "search_fixture.h"
#include "board/movegen.h"
#include "search/engine_data.h"
#include "search/sst_gen.h"

using namespace rulestest;

namespace {

class SSTGenTest : public CSearchFixture {
protected:
    void SetUp() override
    {
        CSearchFixture::SetUp();
        Engine().m_bTsumeSearch = 0;
        Engine().m_nLevel = 30;
        Engine().BestMoveHistory.Clear();
        m_pGen = std::make_unique<CSSTGen>();
    }

    // A normal-search node without hash cell, killers, formations or reply moves.
    CSSTGen& SetPlain(CBoard& b, int nPly, int nRest, int nExt, int nUnit, int bThreat, int bPv,
                      const CSST* pLast = nullptr, CCacheCell* pCell = nullptr, CSSTKillerMoves* pKillers = nullptr)
    {
        return *m_pGen->Set(&b, movegen::InCheck(b, b.m_nSide), nPly, nRest, nExt, nUnit, pLast, nullptr, pCell,
                            pKillers, nullptr, nullptr, nullptr, nullptr, bThreat, 0, 0, bPv, 0, -1, 0);
    }

    static std::vector<CSST> DrawAll(CSSTGen& gen, CBoard& b)
    {
        std::vector<CSST> out;
        CSST m;
        while (gen.Next(&b, m))
            out.push_back(m);
        return out;
    }

    std::unique_ptr<CSSTGen> m_pGen;
};

// A move without the fields a generator phase or the scorer adds.
using Ident = std::array<int, 6>;
Ident IdOf(const CSST& m)
{
    return {m.m_nSrcIndex, m.m_nSrcPos, m.m_nAfterPos, m.m_bAfterNari, m.m_nStatus, m.m_nSrcKind};
}

CCacheCell HashCellFor(const CBoard& b, const CSST& m)
{
    CCacheCell cell{};
    cell.m_nHash = b.m_nHash;
    cell.MochigomaPack = b.MochigomaPack;
    cell.m_nFlags = static_cast<std::uint8_t>(CACHE_USED | (b.m_nSide ? CACHE_SIDE : 0));
    cell.SetMove(&m);
    return cell;
}

// The last move of the piece that now stands on `to`, made from `from`.
CSST ArrivedFrom(const CBoard& b, int from, int to)
{
    CSST last{};
    const CKoma& k = b.m_Koma[b.Board[to]];
    last.m_nSrcIndex = b.Board[to];
    last.m_nSrcKind = k.m_nKind;
    last.m_nSrcOwner = k.m_nOwner;
    last.m_nSrcPos = static_cast<std::uint8_t>(from);
    last.m_nAfterPos = static_cast<std::uint8_t>(to);
    last.m_nGetIndex = NO_INDEX;
    return last;
}

bool IsLegal(CBoard& b, const CSST& m)
{
    if (m.m_nStatus != SST_MOVE || (m.m_nGetIndex != NO_INDEX && m.m_nGetKind == KIND_OU))
        return false;
    return naive::KingSafeAfter(b, m) && !naive::PawnDropMates(b, m);
}

TEST(SSTGenCut, ThresholdsOfTheTable)
{
    const struct {
        int bThreat, bPv, bParentPv, bFirstRoot, nPly, nRest, nExt, nProgress, expected;
    } cases[] = {
        {0, 0, 0, 0, 5, 48, 0, 90, -111},          // 15 - 96, then -60 + 30
        {0, 0, 0, 0, 5, 0, 20, 90, 31},            // x = -24: 25 + 36
        {0, 0, 0, 0, 2, 0, 0, 0, -65},             // ply 2: 20 less
        {0, 0, 0, 0, 5, 90, 0, 90, -30000 - 30},   // x >= 90: nothing is cut
        {0, 0, 0, 0, 5, 0, 100, 180, 73},          // 205 is compressed above 40
        {1, 0, 0, 0, 3, 200, 0, 180, -30000},      // a threat near the root: no cut
        {1, 0, 0, 0, 5, 20, 0, 0, -140},           // -3.5 x 20 - 10, then -60
        {0, 1, 0, 0, 7, 0, 0, 0, -30060},          // PV up to ply 7: no cut
        {0, 1, 0, 0, 8, 0, 0, 0, -160},            // -60 - 40, then -60
        {0, 1, 0, 0, 12, 0, 10, 0, -108},          // x = -12: -48, kept at most 0, then -60
        {0, 0, 1, 0, 3, 10, 0, 0, -90},            // -30, then -60
        {0, 0, 1, 0, 1, 10, 0, 0, -30060},         // a PV child at ply 1: no cut
        {0, 0, 0, 1, 4, 10, 0, 0, -75},            // 10 - 25, then -60
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CSSTGen::CalcCutScore(c.bThreat, c.bPv, c.bParentPv, c.bFirstRoot, c.nPly, c.nRest,
                                                    c.nExt, c.nProgress))
            << "threat " << c.bThreat << " pv " << c.bPv << " ppv " << c.bParentPv << " first " << c.bFirstRoot
            << " ply " << c.nPly << " rest " << c.nRest << " ext " << c.nExt;
}

TEST_F(SSTGenTest, HashMoveDepth)
{
    // The gold on 5h checks; the king takes it back on a square nobody else attacks.
    CBoard check = FromSfen("4k4/9/9/9/9/9/4g4/9/4K4 w - 1");
    CSST last = BoardMove(check, Sq(5, 7), Sq(5, 8));
    Play(check, last);
    const CSST take = BoardMove(check, Sq(5, 9), Sq(5, 8));
    CBoard quiet = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    const CSST step = BoardMove(quiet, Sq(5, 9), Sq(4, 8));
    const struct {
        CBoard* pBoard;
        const CSST* pMove;
        int nPly, bPv, nLevel, expected;
    } cases[] = {
        {&check, &take, 5, 0, 30, 9},    // -7 in check at ply 5
        {&check, &take, 5, 0, 18, 16},   // low levels always cost one ply
        {&quiet, &step, 1, 1, 30, 6},    // PV at ply 1: -10
        {&quiet, &step, 9, 1, 30, 15},   // PV beyond ply 8: -1
        {&quiet, &step, 2, 0, 30, 15},   // no flags at ply 2: -1
    };
    for (const auto& c : cases) {
        Engine().m_nLevel = c.nLevel;
        CCacheCell cell = HashCellFor(*c.pBoard, *c.pMove);
        CSSTGen& gen = SetPlain(*c.pBoard, c.nPly, 48, 0, 16, 0, c.bPv, &last, &cell);
        CSST m;
        ASSERT_TRUE(gen.Next(c.pBoard, m));
        EXPECT_EQ(IdOf(*c.pMove), IdOf(m));
        EXPECT_EQ(SST_NO_SCORE, m.m_nScore);
        EXPECT_EQ(gen.m_bInCheck ? 100 : 0, m.m_nGenPhase);
        EXPECT_EQ(c.expected, m.m_nDeductPoint) << "ply " << c.nPly << " level " << c.nLevel;
    }
}

TEST_F(SSTGenTest, AnEmptyCellIsNoHashMoveWhateverItsLockByte)
{
    // A copy from a probe that found nothing keeps only its flags cleared.
    CBoard b = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    CCacheCell cell = HashCellFor(b, BoardMove(b, Sq(5, 9), Sq(4, 8)));
    cell.m_nFlags = 0;
    cell.m_nLock = 1;
    CSSTGen& gen = SetPlain(b, 5, 48, 0, 16, 0, 0, nullptr, &cell);
    EXPECT_FALSE(gen.m_HashCell.IsUsed());
    CSST m;
    ASSERT_TRUE(gen.Next(&b, m));
    EXPECT_NE(0, m.m_nGenPhase);
}

TEST_F(SSTGenTest, KillersFollowTheHashMoveInTheirOwnOrder)
{
    CBoard b = FromSfen("4k4/9/9/9/9/9/9/7P1/4K4 b RS 1");
    const CSST a = BoardMove(b, Sq(2, 8), Sq(2, 7));
    const CSST bMove = DropMove(b, KIND_GIN, Sq(9, 9));  // a poor drop
    const CSST cMove = DropMove(b, KIND_HI, Sq(2, 2));   // a stronger one
    CSSTKillerMoves killers;
    killers.AddUniq(&cMove);
    killers.AddUniq(&bMove);
    killers.AddUniq(&a);
    CCacheCell cell = HashCellFor(b, a);
    CSSTGen& gen = SetPlain(b, 5, 48, 0, 16, 0, 0, nullptr, &cell, &killers);
    const std::vector<CSST> drawn = DrawAll(gen, b);
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(IdOf(a), IdOf(drawn[0]));
    EXPECT_EQ(IdOf(bMove), IdOf(drawn[1]));
    EXPECT_EQ(IdOf(cMove), IdOf(drawn[2]));
    COrderingAnalysis none;
    none.Reset(0, 0);
    const int bonus[] = {40, 30};
    for (int i = 1; i <= 2; i++) {
        CSST m = drawn[static_cast<std::size_t>(i)];
        EXPECT_EQ(1, m.m_nGenPhase);
        CSST copy = m;
        copy.m_nOute = OUTE_UNKNOWN;
        const int raw = copy.CalcScore(b, nullptr, nullptr, nullptr, &none, nullptr, 1, 5, 48, 0);
        EXPECT_EQ(raw + bonus[i - 1], m.m_nScore);
    }
    // The hash move is not given a second time as a killer.
    int nA = 0;
    for (const CSST& m : drawn)
        nA += IdOf(m) == IdOf(a) ? 1 : 0;
    EXPECT_EQ(1, nA);
}

TEST_F(SSTGenTest, BestRecaptureCostsOnePly)
{
    // The rook has just taken a gold on 5e and is defended by the gold behind it; pawn and silver can
    // take it back.
    CBoard played = FromSfen("4k4/9/9/4g4/4r4/4PS3/9/9/4K4 b G 1");
    const CSST last = ArrivedFrom(played, Sq(5, 2), Sq(5, 5));
    CSSTGen& gen = SetPlain(played, 5, 48, 0, 16, 0, 0, &last);
    std::vector<CSST> recaptures;
    for (const CSST& m : DrawAll(gen, played))
        if (m.m_nGenPhase == 3)
            recaptures.push_back(m);
    ASSERT_EQ(2u, recaptures.size());
    ASSERT_GT(recaptures[0].m_nScore, 0);
    EXPECT_EQ(16, recaptures[0].m_nDeductPoint);
    CSST second[1] = {recaptures[1]};
    CSSTBase list(second, 1);
    list.m_nSize = 1;
    list.SetDeductPoints(60);
    EXPECT_EQ(second[0].m_nDeductPoint, recaptures[1].m_nDeductPoint);
}

TEST_F(SSTGenTest, InCheckOnlyTheHashMoveAndTheEvasions)
{
    CBoard b = FromSfen("4k4/9/9/9/9/9/9/4r4/3GK4 b GP 1");
    const CSST take = BoardMove(b, Sq(6, 9), Sq(5, 8));
    const CSST escape = BoardMove(b, Sq(5, 9), Sq(4, 9));
    CSSTKillerMoves killers;
    killers.AddUniq(&escape);
    killers.AddUniq(&take);
    CCacheCell cell = HashCellFor(b, take);
    CCacheSSTCell reply;
    CCacheSSTCell::Init(&reply, &escape, 0);
    CSSTGen& gen = *m_pGen->Set(&b, 1, 3, 48, 0, 16, nullptr, nullptr, &cell, &killers, nullptr, nullptr, &reply,
                                &reply, 0, 0, 0, 0, 0, -1, 0);
    EXPECT_EQ(CSSTGen::NOCUT, gen.m_nCutScore);
    const std::vector<CSST> drawn = DrawAll(gen, b);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(IdOf(take), IdOf(drawn[0]));
    EXPECT_EQ(100, drawn[0].m_nGenPhase);
    std::set<Ident> seen;
    for (std::size_t i = 1; i < drawn.size(); i++) {
        EXPECT_EQ(104, drawn[i].m_nGenPhase);
        EXPECT_NE(SST_PASS, drawn[i].m_nStatus);
        EXPECT_TRUE(seen.insert(IdOf(drawn[i])).second);
    }
    EXPECT_EQ(0u, seen.count(IdOf(take)));
    EXPECT_EQ(1, gen.m_bLastPhase);
    EXPECT_EQ(1, gen.m_bFullGen);
    // Exhausted: the empty move, again and again.
    for (int i = 0; i < 2; i++) {
        CSST m;
        EXPECT_EQ(0, gen.Next(&b, m));
        EXPECT_EQ(255, m.m_nSrcOwner);
        EXPECT_EQ(254, m.m_nAfterPos);
    }
}

TEST_F(SSTGenTest, ThreatSwitchLowersTheThresholdOnce)
{
    CBoard b = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b G 1");
    CSSTGen& gen = SetPlain(b, 5, 48, 0, 16, 0, 0);
    const int cut = gen.m_nCutScore;
    gen.SwitchThreat();
    EXPECT_EQ(cut - 20, gen.m_nCutScore);
    gen.SwitchThreat();
    EXPECT_EQ(cut - 20, gen.m_nCutScore);
    EXPECT_EQ(1, gen.m_bThreat);
    EXPECT_EQ(1, gen.m_Analysis.m_bThreat);
}

// Every legal move exactly once when nothing is cut, in and out of check, with a hash move, killers and
// reply moves that the later phases must not repeat. Legal moves with promotion preferred must all come;
// whatever comes and is legal must be a legal move.
TEST_F(SSTGenTest, DrawnToExhaustionEveryLegalMoveOnce)
{
    const auto& samples = naive::Samples();
    int nPositions = 0, nInCheck = 0;
    for (std::size_t i = 0; i < samples.size(); i += 2) {
        CBoard b = samples[i].m_Board;
        b.CalcProgress();
        const std::vector<CSST>& legal = samples[i].m_Legal;
        const bool bInCheck = movegen::InCheck(b, b.m_nSide);
        CSSTKillerMoves killers;
        CCacheCell cell{};
        CCacheSSTCell reply[2];
        reply[0].MakeEmpty();
        reply[1].MakeEmpty();
        if (!legal.empty()) {
            for (std::size_t j = 0; j < legal.size() && j < 8; j += 3)
                killers.AddUniq(&legal[j]);
            cell = HashCellFor(b, legal[0]);
            CCacheSSTCell::Init(&reply[0], &legal[legal.size() / 2], 0);
            CCacheSSTCell::Init(&reply[1], &legal[0], 0);
        }
        CSSTGen& gen = *m_pGen->Set(&b, bInCheck, 1, 0, 0, 16, nullptr, nullptr, &cell, &killers, nullptr, nullptr,
                                    &reply[0], &reply[1], 0, 0, 0, 1, 0, -1, 0);
        ASSERT_LE(gen.m_nCutScore, CSSTGen::NOCUT);
        const std::vector<CSST> drawn = DrawAll(gen, b);

        std::set<Ident> given, legalGiven;
        int nPass = 0;
        for (const CSST& m : drawn) {
            EXPECT_TRUE(given.insert(IdOf(m)).second) << "given twice: " << b.GetSFENString(0) << " phase "
                                                      << int(m.m_nGenPhase);
            if (m.m_nStatus == SST_PASS) {
                nPass++;
            } else if (IsLegal(b, m)) {
                legalGiven.insert(IdOf(m));
            }
        }
        EXPECT_EQ(0, nPass);  // a PV node never passes

        std::set<Ident> allLegal;
        for (const CSST& m : legal)
            allLegal.insert(IdOf(m));
        for (const Ident& id : legalGiven)
            EXPECT_EQ(1u, allLegal.count(id)) << "not a legal move: " << b.GetSFENString(0);

        CSST buf[SST_LIST_MAX];
        CSSTBase all(buf, SST_LIST_MAX);
        all.GenAll(b, b.m_nSide, 0, 1);
        for (int j = 0; j < all.m_nSize; j++) {
            CSST m = all[j];
            if (m.IsValid(b) && IsLegal(b, m)) {
                EXPECT_EQ(1u, legalGiven.count(IdOf(m))) << "missing: " << b.GetSFENString(0) << " "
                                                         << int(m.m_nSrcPos) << "-" << int(m.m_nAfterPos);
            }
        }
        nPositions++;
        nInCheck += bInCheck ? 1 : 0;
    }
    EXPECT_GT(nPositions, 400);
    EXPECT_GT(nInCheck, 5);
}

TEST_F(SSTGenTest, PhaseGatesFollowTheExtensionRatio)
{
    const std::set<int> nearHorizon = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 17};
    const auto& samples = naive::Samples();
    bool bBroad = false;
    for (std::size_t i = 0; i < samples.size(); i += 7) {
        CBoard b = samples[i].m_Board;
        if (movegen::InCheck(b, b.m_nSide))
            continue;
        b.CalcProgress();
        // Ratio 3.2 at ply 4 without flags.
        CSSTGen& far = SetPlain(b, 4, 0, 32, 10, 0, 0);
        ASSERT_GT(far.m_nCutScore, -29000);
        for (const CSST& m : DrawAll(far, b))
            EXPECT_EQ(1u, nearHorizon.count(m.m_nGenPhase)) << "phase " << int(m.m_nGenPhase);
        // Ratio 0.8: the broad phases run too.
        CSSTGen& nearRoot = SetPlain(b, 4, 0, 8, 10, 0, 0);
        for (const CSST& m : DrawAll(nearRoot, b))
            bBroad = bBroad || m.m_nGenPhase == 30;
    }
    EXPECT_TRUE(bBroad);
}

TEST_F(SSTGenTest, AllDropsLeaveOutEnemySquaresAwayFromTheRoot)
{
    // The second player's rook and bishop cover many empty squares the first player does not.
    CBoard b = FromSfen("4k4/9/9/9/1r5b1/9/9/9/4K4 b G 1");
    auto enemyOnly = [&](const CSST& m) { return b.m_pKiki[1][m.m_nAfterPos] > 0 && b.m_pKiki[0][m.m_nAfterPos] == 0; };
    for (const auto& c : {std::pair{4, true}, std::pair{6, false}}) {
        CSSTGen& gen = SetPlain(b, 1, 0, c.first, 10, 1, 0);  // a threat at ply 1: nothing is cut
        int nDrops = 0, nEnemyOnly = 0;
        for (const CSST& m : DrawAll(gen, b)) {
            if (m.m_nGenPhase != 31)
                continue;
            nDrops++;
            nEnemyOnly += enemyOnly(m) ? 1 : 0;
        }
        EXPECT_GT(nDrops, 0);
        EXPECT_EQ(c.second, nEnemyOnly > 0) << "ratio " << c.first / 10.0;
    }
}

// Pawn drops of phases 14 and 25: in front of enemy pieces where the side holds the square (or in front
// of a bishop or knight whatever the counts); between the last-moved rook and the own piece it attacks,
// on squares the side covers and files without an own pawn.
TEST_F(SSTGenTest, PawnDropPhases)
{
    const struct {
        const char* sfen;
        bool bLastRook;
        int nExt;  // of unit 10
        int nPhase;
        std::set<int> expected;
    } cases[] = {
        {"4k4/9/2ngg1bs1/9/9/9/9/9/4K4 b P 1", false, 0, 14, {Sq(7, 4), Sq(3, 4)}},
        {"4k4/4r4/9/5G3/4S4/9/9/9/4K4 b P 1", true, 28, 25, {Sq(5, 3), Sq(5, 4)}},
        {"4k4/4r4/9/5G3/4S4/9/4P4/9/4K4 b P 1", true, 28, 25, {}},
    };
    for (const auto& c : cases) {
        CBoard b = FromSfen(c.sfen);
        // Only the rook cases have a piece on 5二 that arrived there.
        CSST last{};
        if (c.bLastRook)
            last = ArrivedFrom(b, Sq(2, 2), Sq(5, 2));
        CSSTGen& gen = SetPlain(b, 1, 0, c.nExt, 10, 1, 0, c.bLastRook ? &last : nullptr);  // nothing cut
        std::set<int> got;
        for (const CSST& m : DrawAll(gen, b))
            if (m.m_nGenPhase == c.nPhase) {
                EXPECT_EQ(KIND_FU, m.m_nSrcKind);
                EXPECT_EQ(POS_HAND, m.m_nSrcPos);
                got.insert(m.m_nAfterPos);
            }
        EXPECT_EQ(c.expected, got) << c.sfen;
    }
}

TEST_F(SSTGenTest, MateSearchModes)
{
    // The attacker: checks only, each once, best first.
    CBoard attack = FromSfen("6k2/9/6P2/9/9/9/9/9/4K4 b GS 1");
    CSSTGen& oute = *m_pGen->SetTsume(&attack, 0, 1, nullptr, nullptr, nullptr, CSSTGen::MODE_TSUME_OUTE, -1, 0);
    const std::vector<CSST> checks = DrawAll(oute, attack);
    ASSERT_FALSE(checks.empty());
    std::set<Ident> seen;
    for (std::size_t i = 0; i < checks.size(); i++) {
        CSST m = checks[i];
        EXPECT_EQ(2, m.m_nGenPhase);
        EXPECT_TRUE(naive::ChecksAfter(attack, m));
        EXPECT_TRUE(seen.insert(IdOf(m)).second);
        if (i > 0) {
            EXPECT_LE(m.m_nScore, checks[i - 1].m_nScore);
        }
    }
    // The defender near the root: every legal evasion, undefended interpositions last.
    CBoard defend = FromSfen("4r4/9/9/9/9/9/9/9/4K4 b GS 1");
    CSSTGen& uke = *m_pGen->SetTsume(&defend, 1, 1, nullptr, nullptr, nullptr, CSSTGen::MODE_TSUME_UKE, -1, 0);
    const std::vector<CSST> answers = DrawAll(uke, defend);
    std::set<Ident> got, want;
    for (const CSST& m : answers) {
        EXPECT_EQ(1, m.m_nGenPhase);
        got.insert(IdOf(m));
    }
    for (CSST m : naive::Legal(defend))
        want.insert(IdOf(m));
    EXPECT_EQ(want, got);
    ASSERT_FALSE(answers.empty());
    EXPECT_GT(defend.m_pKiki[0][answers.front().m_nAfterPos], 0);
    EXPECT_LT(answers.back().m_nScore, -1000);
}

// Two threads drawing from one generator, each on its own copy of the position as at a split point,
// share out exactly the moves one thread alone draws: running freely, and taking turns move by move, so
// that both threads surely draw some moves even where the machine runs one thread at a time.
TEST_F(SSTGenTest, TwoThreadsShareOneGenerator)
{
    const auto& samples = naive::Samples();
    int nShared = 0;
    for (const bool bTurns : {false, true}) {
        for (std::size_t i = 3; i < samples.size(); i += 37) {
            CBoard b = samples[i].m_Board;
            b.CalcProgress();
            const bool bInCheck = movegen::InCheck(b, b.m_nSide);
            auto setUp = [&](CSSTGen& gen, CBoard& board) {
                gen.Set(&board, bInCheck, 1, 0, 0, 16, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, 0, 0, 0, 1, 0, -1, 0);
            };
            CBoard alone = b;
            setUp(*m_pGen, alone);
            std::multiset<Ident> single;
            for (const CSST& m : DrawAll(*m_pGen, alone))
                single.insert(IdOf(m));

            auto shared = std::make_unique<CSSTGen>();
            CBoard master = b;
            setUp(*shared, master);
            std::vector<CSST> got[2];
            std::atomic<int> ready{0};
            std::atomic<int> turn{0};
            std::atomic<bool> done[2] = {false, false};
            auto work = [&](int t) {
                CBoard own = b;
                ready.fetch_add(1);
                while (ready.load() < 2)
                    std::this_thread::yield();
                CSST m;
                for (;;) {
                    while (bTurns && turn.load() != t && !done[1 - t].load())
                        std::this_thread::yield();
                    const bool bGot = shared->Next(&own, m);
                    if (bGot)
                        got[t].push_back(m);
                    turn.store(1 - t);
                    if (!bGot)
                        break;
                }
                done[t].store(true);
            };
            std::thread t0(work, 0), t1(work, 1);
            t0.join();
            t1.join();

            std::set<Ident> first;
            for (const CSST& m : got[0])
                first.insert(IdOf(m));
            std::multiset<Ident> both;
            for (int t = 0; t < 2; t++)
                for (const CSST& m : got[t])
                    both.insert(IdOf(m));
            for (const CSST& m : got[1])
                EXPECT_EQ(0u, first.count(IdOf(m))) << "given to both threads";
            EXPECT_EQ(single, both) << b.GetSFENString(0);
            nShared += bTurns && !got[0].empty() && !got[1].empty() ? 1 : 0;
        }
    }
    EXPECT_GT(nShared, 0);
}

}  // namespace

// A generator serves one node after another. Until its own node is analysed, the scorer reads the
// analysis record's enemy castle: what an earlier position left there must not reach the scores of
// the next one, so a reused generator draws the same moves with the same scores as a fresh one. The
// positions have rook drops and rook moves onto the enemy's back rank, which an attack on a castle of
// either group would reward, and enough progress for that term to count.
TEST_F(SSTGenTest, AnEarlierPositionsCastleDoesNotScoreTheNext)
{
    const char* const kPositions[] = {
        "l2gk1snl/6g2/p1pppp1pp/6p2/9/2P6/PP1PPPPPP/1+b1G3R1/LNS1KGSNL b RBNS 60",
        "4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 90",
        "ln1gk1snl/6g2/p1pppp1pp/6p2/9/2P6/PP1PPPPPP/1+b1G5/LNS1KGSNL w 2RBSP 61",
    };
    for (const char* sfen : kPositions) {
        CBoard b = BoardFromSfen(sfen);
        b.CalcProgress();
        const bool bInCheck = movegen::InCheck(b, b.m_nSide);
        auto draw = [&](CSSTGen& gen) {
            gen.Set(&b, bInCheck, 2, 48, 0, 16, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, 0, 0, 0, 0, 0, -1, 0);
            std::vector<std::pair<Ident, int>> out;
            CSST m;
            while (gen.Next(&b, m))
                out.emplace_back(IdOf(m), m.m_nScore);
            return out;
        };
        const auto fresh = draw(*std::make_unique<CSSTGen>());
        ASSERT_FALSE(fresh.empty()) << sfen;
        for (int group = 0; group < 2; group++) {
            // What an analysed earlier node leaves behind: a castle that fits well.
            CPositionAnalysis& a = m_pGen->m_Analysis.m_Analysis;
            a.m_nEnemyFormID = 1;
            a.m_nEnemyGroupID = group;
            a.m_dEnemyCastleScore = 90.0;
            ASSERT_EQ(fresh, draw(*m_pGen)) << sfen << ", castle group " << group;
        }
    }
}

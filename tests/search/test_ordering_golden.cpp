// The move-ordering values pinned over seeded random positions: every move GenAll produces (promotions
// and their declined forms, all drops) is scored with the argument sets the search passes (with and
// without the previous move, the threat move, the formation, the analysis and its two threat flags, the
// best-move statistics, at several plies and remaining depths), through the list form and move by move,
// and each score and no-cut flag must equal the stored one. The detail text of one argument set is pinned
// by a hash, and the staged generator's hand-out of four node kinds (moves, phases, scores, depth costs)
// by a count and a hash per node.
//
// The fixture was written by the plain scorer before any speed work (the generator lines again once a
// node no longer read the enemy castle its generator's previous node had analysed); to rewrite it (only
// when the ordering is meant to change its values):
//   TAVRINE_WRITE_ORDERING_GOLDEN=1 bin/test_search --gtest_filter='OrderingGoldenTest.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../board/rules_test_util.h"
#include "board/movegen.h"
#include "board/random_positions.h"
#include "eval/form.h"
#include "search/ordering.h"
#include "search/sst_gen.h"
#include "search_fixture.h"

namespace {

const char* const GOLDEN_FILE = TAVRINE_FIXTURES "/ordering_golden_random.txt";
constexpr int POSITION_NUM = 300;

// The arguments of one scoring pass. nAnalysis: 0 no record, 1 a record not analysed (threat flags
// only), 2 analysed, 3 analysed with king safeties, castle group and castle score redrawn.
struct CScoreArgs {
    bool bPrev, bThreat, bForm;
    int nAnalysis, bThreatFlag, bMoverThreatened, bHistory, nPly, nRest;
};
constexpr CScoreArgs kScoreArgs[] = {
    {false, false, false, 0, 0, 0, 0, 1, 0},   {true, false, true, 1, 0, 0, 1, 3, 16},
    {true, true, true, 2, 0, 1, 1, 1, 40},     {true, true, false, 2, 1, 0, 1, 8, 32},
    {true, false, true, 3, 0, 0, 1, 2, 8},     {false, true, true, 3, 1, 1, 0, 12, 64},
    {true, true, true, 1, 1, 1, 1, 0, 24},     {true, true, true, 3, 0, 0, 1, 3, 31},
};
constexpr int SCORE_ARGS_NUM = static_cast<int>(std::size(kScoreArgs));
constexpr int DETAIL_ARGS = 2;  // the argument set whose detail texts are hashed

// The staged generator's node kinds: root-like with nothing cut, an interior node with hash move and
// killers, a node under mate threat that knows the threat move, and a deep node in the extension zone.
struct CGenArgs {
    int nPly, nRest, nExt, nUnit, bThreat, bMoverThreatened, bPv, bParentPv, bFirstRoot;
    bool bForms, bPrevMove, bHashMove, bKillers, bThreatMove;
};
constexpr CGenArgs kGenArgs[] = {
    {1, 0, 0, 16, 0, 0, 1, 0, 0, true, true, false, false, false},
    {5, 32, 0, 16, 0, 0, 0, 0, 0, true, true, true, true, false},
    {4, 48, 16, 16, 1, 1, 0, 1, 0, true, true, true, true, true},
    {9, 20, 40, 16, 0, 0, 0, 0, 1, false, false, false, true, false},
};
constexpr int GEN_ARGS_NUM = static_cast<int>(std::size(kGenArgs));

std::uint64_t Mix(std::uint64_t h, long long v)
{
    h ^= static_cast<std::uint64_t>(v);
    return h * 0x100000001b3ULL;
}

std::uint64_t MixText(std::uint64_t h, const std::string& text)
{
    for (unsigned char c : text)
        h = Mix(h, c);
    return h;
}

// A move's identity without what scoring or a phase adds.
auto KeyOf(const CSST& m)
{
    return std::make_tuple(m.m_nSrcPos, m.m_nAfterPos, m.m_bAfterNari, m.m_nSrcKind, m.m_nSrcIndex, m.m_nStatus);
}

std::uint64_t MixMove(std::uint64_t h, const CSST& m)
{
    const auto k = KeyOf(m);
    h = Mix(h, std::get<0>(k));
    h = Mix(h, std::get<1>(k));
    h = Mix(h, std::get<2>(k));
    h = Mix(h, std::get<3>(k));
    h = Mix(h, std::get<4>(k));
    return Mix(h, std::get<5>(k));
}

// One stored position: the position before up to two moves, those moves (the last one is the move that
// led to the scored position), the progress set on it and a move of the side not to move as threat.
struct CGoldenPosition {
    int progress = 0;
    std::string sfen;
    std::vector<std::string> moves;
    std::string threat;
};

// What is pinned of one position.
struct CGoldenValues {
    int nMoves = 0;
    std::uint64_t moveHash = 0;                      // the scored moves, in their sorted order
    std::vector<std::string> scores[SCORE_ARGS_NUM];  // "score" or "score*" (no-cut) per move
    std::uint64_t detailHash = 0;
    int genCount[GEN_ARGS_NUM] = {};
    std::uint64_t genHash[GEN_ARGS_NUM] = {};
};

class OrderingGoldenTest : public CSearchFixture {
protected:
    void SetUp() override
    {
        CSearchFixture::SetUp();
        Engine().m_bTsumeSearch = 0;
        Engine().m_nLevel = 30;
        FillHistory(Engine().BestMoveHistory);
        std::mt19937 rng(7129);
        FillForm(m_Form[0], rng);
        FillForm(m_Form[1], rng);
        m_pGen = std::make_unique<CSSTGen>();
    }
    void TearDown() override
    {
        Engine().BestMoveHistory.Clear();
        CSearchFixture::TearDown();
    }

    // Counts below their totals (so every quotient stays within 192), some plies without any count.
    static void FillHistory(CBestMoveHistory& h)
    {
        std::mt19937 rng(3301);
        h.Clear();
        for (int p = 0; p < CBestMoveHistory::PLY_NUM; p++) {
            if (p % 7 == 5)
                continue;
            h.m_nPlyTotal[p] = 4000 + rng() % 4000;
            for (auto& row : h.m_nByPly[p])
                for (auto& n : row)
                    n = rng() % 4 == 0 ? rng() % 400 : 0;
        }
        for (int s = 0; s < 2; s++) {
            h.m_nSideTotal[s] = 6000 + rng() % 4000;
            for (auto& row : h.m_nBySide[s])
                for (auto& n : row)
                    n = rng() % 3 == 0 ? rng() % 600 : 0;
            for (auto& row : h.m_nBySquares[s])
                for (auto& n : row)
                    n = rng() % 5 == 0 ? rng() % 600 : 0;
        }
    }

    // Weights of both signs on every square, a total that makes the castle score cross its threshold on
    // some positions, and a castle group that the castle-breaking term knows.
    static void FillForm(CForm& form, std::mt19937& rng)
    {
        for (auto& side : form.Weight)
            for (auto& kind : side)
                for (auto& w : kind)
                    w = static_cast<std::int16_t>(static_cast<int>(rng() % 90) - 30);
        form.TotalWeight = 150 + static_cast<int>(rng() % 600);
        form.GroupID = static_cast<int>(rng() % 2);
    }

    // The board of a stored position with the moves played on it; the moves land in pMoves.
    static CBoard Replay(const CGoldenPosition& p, std::vector<CSST>& moves)
    {
        CBoard b = rulestest::FromSfen(p.sfen);
        moves.clear();
        CBoardUndo undo;
        for (const std::string& usi : p.moves) {
            CSST m;
            EXPECT_EQ(1, m.SetFromUSI(usi, b)) << usi << " on " << p.sfen;
            b.SaveUndo(undo);
            b.Move(m, undo);
            moves.push_back(m);
        }
        b.m_nProgress = static_cast<std::int16_t>(p.progress);
        return b;
    }

    static CSST ThreatMove(const CBoard& b, const std::string& usi)
    {
        CSST t;
        t.Clear();
        t.m_nGetIndex = NO_INDEX;
        if (usi == "-")
            return t;
        CBoard other = b;
        other.m_nSide ^= 1;
        EXPECT_EQ(1, t.SetFromUSI(usi, other)) << usi;
        return t;
    }

    // Every move of the side to move, sorted by identity so that the generator's order does not matter.
    static std::vector<CSST> AllMoves(CBoard& b)
    {
        std::vector<CSST> buf(SST_LIST_MAX);
        CSSTBase list(buf.data(), SST_LIST_MAX);
        list.GenAll(b, b.m_nSide, 0, 0);
        buf.resize(list.m_nSize);
        std::sort(buf.begin(), buf.end(), [](const CSST& x, const CSST& y) { return KeyOf(x) < KeyOf(y); });
        return buf;
    }

    void Analyse(CBoard& b, const CScoreArgs& a, int nPosition, COrderingAnalysis& out)
    {
        out.Reset(a.bThreatFlag, a.bMoverThreatened);
        if (a.nAnalysis < 2)
            return;
        b.Analyze(&out.m_Analysis, a.bForm ? &m_Form[b.m_nSide ^ 1] : nullptr);
        if (a.nAnalysis == 3) {
            std::mt19937 rng(1000 + nPosition);
            out.m_Analysis.m_nKingSafety[0] = static_cast<int>(rng() % 221) - 160;
            out.m_Analysis.m_nKingSafety[1] = static_cast<int>(rng() % 221) - 160;
            out.m_Analysis.m_nEnemyGroupID = static_cast<int>(rng() % 3);
            out.m_Analysis.m_dEnemyCastleScore = 20.0 + (rng() % 400) / 10.0;
        }
    }

    CGoldenValues Compute(const CGoldenPosition& p, int nPosition)
    {
        CGoldenValues v;
        std::vector<CSST> played;
        CBoard b = Replay(p, played);
        const CSST* pLast = played.empty() ? nullptr : &played.back();
        const CSST* pPrev = played.size() < 2 ? nullptr : &played[0];
        const CSST threat = ThreatMove(b, p.threat);
        const std::vector<CSST> moves = AllMoves(b);
        v.nMoves = static_cast<int>(moves.size());
        v.moveHash = 0xcbf29ce484222325ULL;
        for (const CSST& m : moves)
            v.moveHash = MixMove(v.moveHash, m);

        std::vector<CSST> listed(moves.size() + 1);
        for (int c = 0; c < SCORE_ARGS_NUM; c++) {
            const CScoreArgs& a = kScoreArgs[c];
            COrderingAnalysis analysis;
            Analyse(b, a, nPosition, analysis);
            const CSST* pP = a.bPrev ? pLast : nullptr;
            const CSST* pT = a.bThreat ? &threat : nullptr;
            const CForm* pF = a.bForm ? &m_Form[b.m_nSide] : nullptr;
            const COrderingAnalysis* pA = a.nAnalysis > 0 ? &analysis : nullptr;
            std::copy(moves.begin(), moves.end(), listed.begin());
            CSSTBase list(listed.data(), static_cast<int>(listed.size()));
            list.m_nSize = v.nMoves;
            list.ScoreAll(b, pP, pT, pF, pA, a.bHistory, a.nPly, a.nRest, 0);
            for (int i = 0; i < v.nMoves; i++) {
                CSST one = moves[i];
                std::string detail;
                const bool bDetail = c == DETAIL_ARGS;
                const int score = one.CalcScore(b, pP, pT, pF, pA, bDetail ? &detail : nullptr, a.bHistory, a.nPly,
                                                a.nRest, 0);
                EXPECT_EQ(score, one.m_nScore);
                EXPECT_EQ(one.m_nScore, list[i].m_nScore) << "list and single scores differ, args " << c;
                EXPECT_EQ(one.m_bNoCut, list[i].m_bNoCut) << "list and single no-cut flags differ, args " << c;
                if (bDetail)
                    v.detailHash = MixText(i == 0 ? 0xcbf29ce484222325ULL : v.detailHash, detail);
                v.scores[c].push_back(std::to_string(one.m_nScore) + (one.m_bNoCut ? "*" : ""));
            }
        }

        for (int c = 0; c < GEN_ARGS_NUM; c++) {
            const CGenArgs& g = kGenArgs[c];
            CBoard node = b;
            CCacheCell cell{};
            if (g.bHashMove && !moves.empty()) {
                cell.m_nHash = node.m_nHash;
                cell.MochigomaPack = node.MochigomaPack;
                cell.m_nFlags = static_cast<std::uint8_t>(CACHE_USED | (node.m_nSide ? CACHE_SIDE : 0));
                cell.SetMove(&moves[moves.size() / 2]);
            }
            CSSTKillerMoves killers;
            if (g.bKillers)
                for (std::size_t k : {moves.size() / 3, 2 * moves.size() / 3})
                    if (k < moves.size())
                        killers.AddUniq(&moves[k]);
            const CForm* pF0 = g.bForms ? &m_Form[0] : nullptr;
            const CForm* pF1 = g.bForms ? &m_Form[1] : nullptr;
            CSSTGen& gen = *m_pGen->Set(&node, movegen::InCheck(node, node.m_nSide) ? 1 : 0, g.nPly, g.nRest, g.nExt,
                                        g.nUnit, pLast, g.bPrevMove ? pPrev : nullptr, g.bHashMove ? &cell : nullptr,
                                        g.bKillers ? &killers : nullptr, pF0, pF1, nullptr, nullptr, g.bThreat,
                                        g.bMoverThreatened, g.bFirstRoot, g.bPv, g.bParentPv, -1, 0);
            if (g.bThreatMove)
                gen.SetThreatMove(threat);
            std::uint64_t h = 0xcbf29ce484222325ULL;
            int n = 0;
            CSST m;
            while (gen.Next(&node, m) && n < 2000) {
                h = MixMove(h, m);
                h = Mix(h, m.m_nGenPhase);
                h = Mix(h, m.m_nScore);
                h = Mix(h, m.m_nDeductPoint);
                h = Mix(h, m.m_bNoCut);
                n++;
            }
            v.genCount[c] = n;
            v.genHash[c] = h;
        }
        return v;
    }

    CForm m_Form[2];
    std::unique_ptr<CSSTGen> m_pGen;
};

// Positions 3 to 150 plies from the even game, a few with one king taken off the board (then without
// moves played on them), at progress values across the whole scaling range.
std::vector<CGoldenPosition> DrawPositions()
{
    std::mt19937 rng(2612);
    std::vector<CGoldenPosition> out;
    std::vector<CSST> buf(SST_LIST_MAX);
    CSSTBase list(buf.data(), SST_LIST_MAX);
    while (static_cast<int>(out.size()) < POSITION_NUM) {
        CBoard b{};
        if (!RandomPlayout(rng, 1 + static_cast<int>(rng() % 148), b))
            continue;
        CGoldenPosition p;
        p.sfen = b.GetSFENString(0);
        CBoardUndo undo;
        bool bEnded = false;
        for (int i = 0; i < 2 && !bEnded; i++) {
            GenLegalMoves(b, list);
            if (list.m_nSize == 0) {
                bEnded = true;
                break;
            }
            const CSST& m = list[static_cast<int>(rng() % static_cast<unsigned>(list.m_nSize))];
            std::string usi;
            m.GetUSI(usi);
            p.moves.push_back(usi);
            b.SaveUndo(undo);
            b.Move(m, undo);
        }
        if (bEnded)
            continue;
        if (rng() % 20 == 0) {
            std::string sfen = b.GetSFENString(0);
            const std::size_t k = sfen.find(rng() % 2 == 0 ? 'K' : 'k');
            if (k == std::string::npos)
                continue;
            sfen.replace(k, 1, "1");
            CBoard check{};
            if (check.InitSFEN(sfen) != 1)
                continue;
            p.sfen = sfen;
            p.moves.clear();
            b = rulestest::FromSfen(sfen);
        }
        // The threat: a capture when the opponent has one and the draw says so, else any of its moves.
        // Only moves that read back from their text on the board with the sides swapped.
        list.GenAll(b, b.m_nSide ^ 1, 0, 0);
        CBoard other = b;
        other.m_nSide ^= 1;
        std::vector<CSST> captures, all;
        for (int i = 0; i < list.m_nSize; i++) {
            std::string usi;
            list[i].GetUSI(usi);
            CSST back;
            if (back.SetFromUSI(usi, other) != 1)
                continue;
            all.push_back(list[i]);
            if (list[i].m_nGetIndex != NO_INDEX)
                captures.push_back(list[i]);
        }
        const std::vector<CSST>& pool = (!captures.empty() && rng() % 2 == 0) ? captures : all;
        const int nPick = static_cast<int>(rng() % 8);
        p.threat = "-";
        if (!pool.empty() && nPick != 0)
            pool[rng() % pool.size()].GetUSI(p.threat);
        p.progress = static_cast<int>(rng() % 201);
        out.push_back(p);
    }
    return out;
}

void Write(std::ostream& out, const CGoldenPosition& p, const CGoldenValues& v)
{
    out << "P " << p.progress << " | " << p.sfen << " |";
    for (const std::string& m : p.moves)
        out << ' ' << m;
    if (p.moves.empty())
        out << " -";
    out << " | " << p.threat << '\n';
    out << "M " << v.nMoves << ' ' << std::hex << v.moveHash << ' ' << v.detailHash << std::dec << '\n';
    for (int c = 0; c < SCORE_ARGS_NUM; c++) {
        out << 'S' << c;
        for (const std::string& s : v.scores[c])
            out << ' ' << s;
        out << '\n';
    }
    out << 'G';
    for (int c = 0; c < GEN_ARGS_NUM; c++)
        out << ' ' << v.genCount[c] << ' ' << std::hex << v.genHash[c] << std::dec;
    out << '\n';
}

std::vector<std::string> Split(const std::string& text, const std::string& sep)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = text.find(sep, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos)
            return parts;
        at = next + sep.size();
    }
}

TEST_F(OrderingGoldenTest, ScoresNoCutFlagsAndGeneratorOrderMatchTheStoredValues)
{
    if (std::getenv("TAVRINE_WRITE_ORDERING_GOLDEN") != nullptr) {
        std::ofstream out(GOLDEN_FILE, std::ios::binary);
        ASSERT_TRUE(out.good());
        out << "# P progress | position | moves played on it (- none) | threat move (- none)\n"
               "# M move count, move hash, detail hash; S<args> score per move (* no-cut); G per node kind count, "
               "hash\n";
        const std::vector<CGoldenPosition> positions = DrawPositions();
        for (int i = 0; i < POSITION_NUM; i++)
            Write(out, positions[i], Compute(positions[i], i));
        GTEST_SKIP() << "wrote " << GOLDEN_FILE;
    }

    std::ifstream in(GOLDEN_FILE, std::ios::binary);
    ASSERT_TRUE(in.good()) << GOLDEN_FILE;
    std::string line;
    int nPosition = 0, nFailures = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        ASSERT_EQ(line.rfind("P ", 0), 0u) << line;
        const std::vector<std::string> parts = Split(line.substr(2), " | ");
        ASSERT_EQ(parts.size(), 4u) << line;
        CGoldenPosition p;
        p.progress = std::stoi(parts[0]);
        p.sfen = parts[1];
        std::istringstream moves(parts[2]);
        for (std::string m; moves >> m;)
            if (m != "-")
                p.moves.push_back(m);
        p.threat = parts[3];

        CGoldenValues expected;
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream head(line);
        std::string tag;
        head >> tag >> expected.nMoves >> std::hex >> expected.moveHash >> expected.detailHash >> std::dec;
        ASSERT_TRUE(tag == "M" && !head.fail()) << line;
        for (int c = 0; c < SCORE_ARGS_NUM; c++) {
            ASSERT_TRUE(std::getline(in, line));
            std::istringstream fields(line);
            fields >> tag;
            ASSERT_EQ(tag, "S" + std::to_string(c)) << line;
            for (std::string s; fields >> s;)
                expected.scores[c].push_back(s);
        }
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream gen(line);
        gen >> tag;
        for (int c = 0; c < GEN_ARGS_NUM; c++)
            gen >> expected.genCount[c] >> std::hex >> expected.genHash[c] >> std::dec;
        ASSERT_TRUE(tag == "G" && !gen.fail()) << line;

        const CGoldenValues actual = Compute(p, nPosition);
        const std::string where = p.sfen + " moves" + parts[2] + " progress " + parts[0];
        ASSERT_EQ(actual.nMoves, expected.nMoves) << "generated moves differ: " << where;
        ASSERT_EQ(actual.moveHash, expected.moveHash) << "generated moves differ: " << where;
        std::vector<CSST> played;
        CBoard b = Replay(p, played);
        const std::vector<CSST> all = AllMoves(b);
        for (int c = 0; c < SCORE_ARGS_NUM; c++) {
            ASSERT_EQ(actual.scores[c].size(), expected.scores[c].size()) << where;
            for (std::size_t i = 0; i < expected.scores[c].size(); i++) {
                if (actual.scores[c][i] == expected.scores[c][i])
                    continue;
                std::string usi;
                all[i].GetUSI(usi);
                ADD_FAILURE() << "args " << c << ", move " << usi << ": score " << actual.scores[c][i]
                              << ", stored " << expected.scores[c][i] << " (" << where << ")";
                nFailures++;
            }
        }
        EXPECT_EQ(actual.detailHash, expected.detailHash) << "detail texts differ: " << where;
        nFailures += actual.detailHash != expected.detailHash;
        for (int c = 0; c < GEN_ARGS_NUM; c++) {
            EXPECT_EQ(actual.genCount[c], expected.genCount[c]) << "generator node " << c << ": " << where;
            EXPECT_EQ(actual.genHash[c], expected.genHash[c]) << "generator node " << c << ": " << where;
            nFailures += actual.genCount[c] != expected.genCount[c] || actual.genHash[c] != expected.genHash[c];
        }
        nPosition++;
        ASSERT_LT(nFailures, 20) << "stopped after 20 mismatches";
    }
    EXPECT_EQ(nPosition, POSITION_NUM);
}

}  // namespace

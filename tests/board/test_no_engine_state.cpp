// The board functions that read engine values, run with no engine state: progress, the parameter variant
// of the exchange evaluation, the generators whose moves depend on the mate-search flag and the quiet-move
// and loose-check tests. Their answers are pinned per position, so a change in where those values come
// from cannot change what the board computes without them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "naive_rules.h"

using namespace rulestest;

namespace {

class NoEngineStateTest : public RulesTest {};

// Order-sensitive digest of a generated list: its size and an FNV-1a hash of source, target and promotion.
std::string ListDigest(const CSSTBase& list)
{
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < list.m_nSize; i++) {
        const CSST& m = list.m_pSST[i];
        for (unsigned v : {unsigned(m.m_nSrcPos), unsigned(m.m_nAfterPos), unsigned(m.m_bAfterNari)})
            h = (h ^ v) * 16777619u;
    }
    return std::to_string(list.m_nSize) + ":" + std::to_string(h);
}

// Everything the position yields through the engine-reading board functions, as one line.
std::string Answers(CBoard& b)
{
    const int side = b.m_nSide;
    std::string text;
    b.m_nProgress = -1;
    const int phase = b.CalcProgress();
    text += "progress " + std::to_string(b.m_nProgress) + "/" + std::to_string(phase);
    for (int s = 0; s < 2; s++) {
        int target = -2;
        const int value = b.CalcExchangeValue(s, &target);
        text += " see" + std::to_string(s) + " " + std::to_string(value) + "/" + std::to_string(target);
    }

    CSST buf[SST_LIST_MAX];
    CSSTBase list(buf, SST_LIST_MAX);
    list.GenNearKing(b, side, 0);
    text += " near " + ListDigest(list);
    list.m_nSize = 0;
    list.GenDiscoveredChecks(b, side);
    text += " discovered " + ListDigest(list);

    int nSafe = 0;
    int nLoose = 0;
    for (CSST m : naive::Legal(b)) {
        nSafe += m.IsSafeQuietMove();
        nLoose += m.IsLooseCheck();
    }
    text += " safe " + std::to_string(nSafe) + " loose " + std::to_string(nLoose);
    return text;
}

TEST_F(NoEngineStateTest, BoardAnswersWithoutEngineValues)
{
    const struct {
        const char* sfen;
        const char* answers;
    } cases[] = {
        {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
         "progress 0/0 see0 0/-1 see1 0/-1 near 0:2166136261 discovered 0:2166136261 safe 0 loose 0"},
        // One king: progress 180 whatever the weights.
        {"4k4/9/9/9/9/9/9/9/9 w 2r2b4g4s4n4l18p 1",
         "progress 180/1 see0 0/-1 see1 0/-1 near 0:2166136261 discovered 0:2166136261 safe 0 loose 0"},
        // Moves near the king and blocker moves that the mate-search flag would add plain variants to.
        {"4k4/9/1R3P3/9/9/9/9/9/4K4 b - 1",
         "progress 0/0 see0 0/-1 see1 0/-1 near 3:3009254530 discovered 0:2166136261 safe 0 loose 0"},
        {"4k4/9/2R6/9/B8/9/9/9/K8 b - 1",
         "progress 0/0 see0 0/-1 see1 0/-1 near 2:591257311 discovered 16:1718151581 safe 0 loose 0"},
        {"K8/4r4/2p6/2S6/4G4/9/9/9/8k w - 1",
         "progress 0/0 see0 0/-1 see1 0/-1 near 3:8742649 discovered 0:2166136261 safe 0 loose 0"},
        {"ln3g2l/k2+N5/1pr3sp1/p2gpp2p/1P1p3P1/P3P3P/2G2P3/2KG5/L3+b+rs1L b 2N3PS2psb 121",
         "progress 0/0 see0 0/-1 see1 0/-1 near 0:2166136261 discovered 0:2166136261 safe 0 loose 0"},
    };
    for (const auto& c : cases) {
        CBoard b = FromSfen(c.sfen);
        EXPECT_EQ(c.answers, Answers(b)) << c.sfen;
    }
}

}  // namespace

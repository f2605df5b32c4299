// The analysis record the move-ordering values read: the node's position analysis followed by the two
// threat flags of the node (the side to move is under a mate threat; the side that made the last move
// is). Callers without a threat search keep both flags 0.
#pragma once
#include "eval/position_analysis.h"

struct COrderingAnalysis {
    CPositionAnalysis m_Analysis;
    int m_bThreat;           // Ts: the side to move is under a mate threat
    int m_bMoverThreatened;  // To: the side that made the previous move is under a mate threat

    void Reset(int bThreat, int bMoverThreatened)
    {
        m_Analysis.Reset();
        m_bThreat = bThreat;
        m_bMoverThreatened = bMoverThreatened;
    }
    bool IsAnalyzed() const { return m_Analysis.m_bAnalyzed != 0; }
};

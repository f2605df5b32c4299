// The position analysis record: what CBoard::Analyze finds in a position from the side to move's point
// of view (checkers, the piece the opponent threatens to win, both kings' safety, enemy sliders and
// attackers around the own king, the opponent's castle, and square weights) for the move ordering.
#pragma once

class CBoard;

struct CPositionAnalysis {
    int m_bAnalyzed;
    int m_nCheckerNum;
    int m_nChecker[40];
    int m_nExchangeLoss;        // minus the opponent's best capture gain (0 or negative)
    int m_nExchangeTarget;      // own piece the opponent would capture for it, -1 none
    int m_nTargetAttackerNum;
    int m_nTargetAttacker[40];  // enemy attackers of that piece, sliders first, each group by rising value
    int m_nKingSafety[2];       // each side's king safety from its own point of view
    int m_nSliderNum;
    int m_nSlider[40];          // enemy sliders reaching a square next to the own king ...
    int m_nSliderKiki[40];      // ... with that attack code
    int m_nLosingAttackerNum;
    int m_nLosingAttacker[40];  // enemy attackers of a square next to the own king the enemy holds
    int m_nWeakSquare;          // always -1 after analysis
    int m_nEnemyFormID;
    int m_nEnemyGroupID;
    double m_dEnemyCastleScore;
    int m_nSquareWeight[256];   // by mailbox square

    // The values before analysis.
    void Reset()
    {
        m_bAnalyzed = 0;
        m_nCheckerNum = 0;
        m_nExchangeLoss = 0;
        m_nExchangeTarget = -1;
        m_nTargetAttackerNum = 0;
        m_nKingSafety[0] = m_nKingSafety[1] = 0;
        m_nSliderNum = 0;
        m_nLosingAttackerNum = 0;
        m_nWeakSquare = -1;
        m_nEnemyFormID = -1;
        m_nEnemyGroupID = -1;
        m_dEnemyCastleScore = 0.0;
        for (int& w : m_nSquareWeight)
            w = 0;
    }
    void Dump(const CBoard* pBoard) const;
};

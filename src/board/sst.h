// The move record CSST, the bounded move list CSSTBase over caller-owned storage, the killer list
// and the duplicate filter CSSTUniq. All plain records; nothing here allocates.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

class CBoard;
class CSSTUniq;
class CForm;
struct COrderingAnalysis;  // the position analysis with the two threat flags behind it (search/ordering.h)
struct COrderingNode;      // the per-node facts of the ordering values (search/ordering.h)

// m_nStatus of a move.
enum {
    SST_MOVE = 0,
    SST_PASS = 1,
    SST_RESIGN = 2,       // 投了
    SST_SUSPEND = 3,      // 中断
    SST_JISHOGI = 4,      // 持将棋
    SST_SENNICHITE = 5,   // 千日手
    SST_TSUMI = 6,        // 詰み
    SST_TIME_LOSS = 7,    // 切れ負け
    SST_FOUL_WIN = 8,     // 反則勝ち
    SST_NYUGYOKU_WIN = 9, // 入玉勝ち
    SST_DRAW = 10,        // 引き分け
    SST_FOUL_LOSS = 11,   // 反則負け
};

// m_nOute: the cached check test.
enum { OUTE_UNKNOWN = 0, OUTE_DIRECT = 1, OUTE_DISCOVERED = 2, OUTE_NONE = 3 };

constexpr std::int16_t SST_NO_SCORE = 0x7fff;
constexpr int SST_LIST_MAX = 600;  // the staged generator's list and most local lists
constexpr int KILLER_MAX = 6;

// One move, 16 bytes, copied by value.
class CSST {
public:
    std::uint8_t m_nSrcIndex;    // index in m_Koma of the mover (for a drop: the piece taken from the hand)
    std::uint8_t m_nSrcKind;     // 0..7
    std::uint8_t m_nSrcOwner;    // 0 / 1; 255 = the record holds no move
    std::uint8_t m_nSrcPos;      // from-square; 255 = a drop
    std::uint8_t m_nAfterPos;    // to-square
    std::uint8_t m_nGetIndex;    // captured piece; 255 = no capture
    std::uint8_t m_nGetKind;     // captured kind (0 without capture)
    std::uint8_t m_nStatus;      // SST_MOVE, SST_PASS, SST_RESIGN ...
    std::uint8_t m_nGenPhase;    // staged-generator phase that produced it
    std::uint8_t m_nDeductPoint; // depth points the move costs (16 = one ply)
    std::int8_t m_nSennnichite;  // repetition mark of the search
    // The flag byte: bit 0 .. bit 6 as below, bit 7 unused.
    std::uint8_t m_bSrcNari : 1;     // the mover was promoted before the move
    std::uint8_t m_bAfterNari : 1;   // the move promotes
    std::uint8_t m_bGetNari : 1;     // the captured piece was promoted
    std::uint8_t m_bTsumeMudaAi : 1; // useless interposition (mate search)
    std::uint8_t m_bNoCut : 1;       // survives the cut of CSSTBase::SelectBest
    std::uint8_t m_nOute : 2;        // OUTE_UNKNOWN / DIRECT / DISCOVERED / NONE
    std::uint8_t m_bFlagSpare : 1;
    std::int16_t m_nScore;           // ordering score; SST_NO_SCORE = none
    std::int16_t m_nResultScore;     // search result

    bool IsMove() const { return m_nSrcOwner != 255; }
    bool IsDrop() const { return m_nSrcPos == 255; }

    // The empty move: owner 255, origin 255, destination 254, no capture, everything else 0 (bit 7 kept).
    void Clear();
    // Log dump of every field (m_bNoCut not printed).
    void Dump() const;

    // Notation (texts in UTF-8).
    void GetString(std::string& out, int bScore = 0, int bDeduct = 0, int bPhase = 0) const;
    void GetStringWithMark(std::string& out) const;
    void GetKIFString(std::string& out) const;
    void GetKI2String(std::string& out, const CBoard& board, const CSST* pPrev, int bPad) const;
    void GetCSA(std::string& out) const;
    void GetUSI(std::string& out) const;
    int SetFromString(const std::string& text, const CBoard& board);
    int SetFromCSA(const std::string& text, const CBoard& board, int* pSeconds);
    int SetFromUSI(const std::string& text, const CBoard& board);
    void LogString(int bScore) const;
    void LogText() const;

    // Predicates. Those taking a non-const board may make and unmake the move; the board is restored.
    int IsValid(const CBoard& board);  // fills in a missing capture
    int IsOute(CBoard& board, int* pDiscovered = nullptr);  // caches the answer in m_nOute
    int IsUchiFuZume(CBoard& board);
    int IsNoEvasion(CBoard& board);
    int IsLineEvasion(CBoard& board);
    int IsRookBackedPawnDrop(const CBoard& board) const;
    int IsDeclinedPromotion() const;
    int IsSafeQuietMove() const;
    int IsLooseCheck();

    // Move-ordering values on the position before the move (search library). CalcScore writes m_nScore
    // and m_bNoCut and returns the score; the detail text, when given, is replaced by the term listing.
    int CalcScore(CBoard& board, const CSST* pPrev, const CSST* pThreat, const CForm* pForm,
                  const COrderingAnalysis* pAnalysis, std::string* pDetail, int bHistory, int nPly, int nRest,
                  int bPvNode);
    // The same on the facts of the node worked out once for a list (COrderingNode::Set).
    int CalcScore(CBoard& board, const COrderingNode& node, std::string* pDetail);
    // Its two versions, for a drop and for a board move (the first, a pass included, when m_nSrcPos
    // is POS_HAND).
    template <bool kDrop>
    int CalcScoreOf(CBoard& board, const COrderingNode& node, std::string* pDetail);
    // The exchange estimate of the move, from the first player's point of view.
    int CalcExchange(CBoard& board) const;
    // The attack value of the moved piece from its destination (h: the exchange term, k and nProgress:
    // the progress quantities of CalcScore).
    int CalcAttackScore(CBoard& board, int h, const CSST* pPrev, double k, const COrderingAnalysis* pAnalysis,
                        int nProgress, std::string* pDetail) const;
    // Mate-search ordering values of a check and of a defence; both write m_nScore.
    int CalcTsumeOuteScore(CBoard& board);
    int CalcTsumeUkeScore(CBoard& board, const CSST* pPrev, const CSST* pTable);
    // Neighbourhood value of a king of the move's owner standing on pos (vacated: a square that counts
    // as empty, or -1).
    int CalcKingNeighbourhood(const CBoard& board, int pos, int vacated) const;
    // 0 or 4: the move breaks the opponent's castle of that group.
    int CalcCastleAttack(int nGroupID, double dCastleScore) const;
};
static_assert(sizeof(CSST) == 16);
static_assert(std::is_trivially_copyable_v<CSST>);

// A bounded list of moves over storage that belongs to the list's owner. Never allocates.
class CSSTBase {
public:
    CSST* m_pSST = nullptr;
    int m_nSize = 0;
    int m_nMaxSize = 0;

    CSSTBase() = default;
    CSSTBase(CSST* pStorage, int nMaxSize) : m_pSST(pStorage), m_nSize(0), m_nMaxSize(nMaxSize) {}
    void Bind(CSST* pStorage, int nMaxSize)
    {
        m_pSST = pStorage;
        m_nMaxSize = nMaxSize;
        m_nSize = 0;
    }
    CSST& operator[](int i) { return m_pSST[i]; }
    const CSST& operator[](int i) const { return m_pSST[i]; }
    // Append, dropped silently when full (the generators' rule).
    void Add(const CSST& sst)
    {
        if (m_nSize < m_nMaxSize)
            m_pSST[m_nSize++] = sst;
    }

    // Editing, sorting and selection.
    void Set(const CSSTBase* pSrc);
    void AddList(const CSSTBase& other);
    int Find(const CSST& sst) const;
    CSST* FindByPieceAndTo(int nSrcIndex, int nTo);
    void Remove(const CSST& sst);
    void RemoveAt(int nIndex);
    void RemoveByScore(int nKey);
    int CountExtraWeakDrops(const CBoard& board) const;
    int Sort();
    int SelectBest(int nThreshold, int nKeep);
    void ToFirst(int nIndex);
    void SetDeductPoints(int nCap);

    // Generators (the side's moves appended or, for GenAll, GenBoardMoves, GenDrops, GenEvasions and
    // GenPromotions, the list emptied first). They may make and unmake moves on the board.
    void GenAll(CBoard& board, int side, int bEvasionFilter, int bPromoteOnly);
    void GenBoardMoves(CBoard& board, int side);
    void GenPieceMoves(CBoard& board, int nIndex, int bInCheck, int bEvasionFilter, int bPromoteOnly);
    void GenDrops(CBoard& board, int side, int nUnused, int bAllSquares);
    void GenDropsTo(CBoard& board, int side, int pos);
    void GenMovesTo(CBoard& board, int side, int pos);
    void AddMoveTo(CBoard& board, int nIndex, int pos);
    void GenCaptureChecker(CBoard& board, int side);
    void GenInterposeMoves(CBoard& board, int side, int bAll);
    void GenInterposeDrops(CBoard& board, int side, int bAll);
    void GenKingEscapes(CBoard& board, int side);
    void GenEvasions(CBoard& board, int side, int bAll);
    void GenNearKing(CBoard& board, int side, int bSafeOnly);
    void GenCheckDrops(CBoard& board, int side);
    void GenNearDropChecks(CBoard& board, int side, int targetPos);
    void GenDiscoveredChecks(CBoard& board, int side);
    void GenBlockerMoves(CBoard& board, int nIndex, int bInCheck);
    void GenByTable(CBoard& board, int side, const int* pSquareValue);
    void GenPromotions(CBoard& board, int bSafe);

    // Ordering values of the whole list (search library): CSST::CalcScore of every move, without detail;
    // and each move's evaluation gain added to its score.
    void ScoreAll(CBoard& board, const CSST* pPrev, const CSST* pThreat, const CForm* pForm,
                  const COrderingAnalysis* pAnalysis, int bHistory, int nPly, int nRest, int bPvNode);
    void AddEvalGain(CBoard& board, CForm* pForm0, CForm* pForm1);

    // Predicates over the list.
    void MarkLegal(CBoard& board, int bOnlySuspects);
    void MarkChecks(CBoard& board);
    void RemoveGenerated(CSSTUniq* pUniq);
    void AddUniqAll(CSSTUniq* pUniq);
    void MarkAllUniq(CSSTUniq* pUniq);

    // Texts of the whole list.
    void GetText(std::string& out, int bScore) const;
    void GetPVText(std::string& out, int nValue) const;
    void GetMarkText(std::string& out) const;
    void GetCSAString(std::string& out) const;
    void GetKI2String(std::string& out, const CBoard& board) const;
};

// The killer list: a CSSTBase over its own six moves, guarded by a one-byte spin lock.
class CSSTKillerMoves : public CSSTBase {
public:
    CSST m_Killer[KILLER_MAX];
    std::uint8_t m_nLock = 0;

    CSSTKillerMoves() : CSSTBase(m_Killer, KILLER_MAX) {}
    // A copy keeps its own storage; only the moves and the count are taken over.
    CSSTKillerMoves(const CSSTKillerMoves& other) : CSSTBase(m_Killer, KILLER_MAX) { CopyFrom(other); }
    CSSTKillerMoves& operator=(const CSSTKillerMoves& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    void AddUniq(const CSST* pSST);
    void Lock();
    void Unlock();

private:
    void CopyFrom(const CSSTKillerMoves& other)
    {
        m_pSST = m_Killer;
        m_nMaxSize = KILLER_MAX;
        m_nSize = other.m_nSize < 0 ? 0 : (other.m_nSize > KILLER_MAX ? KILLER_MAX : other.m_nSize);
        for (int i = 0; i < m_nSize; i++)
            m_Killer[i] = other.m_Killer[i];
        m_nLock = 0;
    }
};

// The set of moves already handed out at one node: one bit per (piece, square, promotion) and a pass flag.
class CSSTUniq {
public:
    std::uint8_t m_Bits[810];
    int m_bPass;

    CSSTUniq() { Clear(); }
    int Set(const CSST& sst);
    int isSet(const CSST& sst) const;
    void Clear();
};

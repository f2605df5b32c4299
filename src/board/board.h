// The position record CBoard with its pieces CKoma, the position key CBoardKey, the undo record of a
// move, the hash-key table and the fixed tables of squares, directions, piece codes and values.
// CBoard is a plain fixed-size record without pointers: positions are copied as one block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "board/sst.h"

class CForm;
struct CPositionAnalysis;

// ---- Squares: a 13 x 17 mailbox. File x (1..9), rank y (1..9) -> 38 + (y-1)*17 + (9-x).
constexpr int BOARD_SIZE = 221;
constexpr int BOARD_WIDTH = 17;
constexpr int BOARD_ORIGIN = 38;        // 9一
constexpr std::uint8_t SQ_WALL = 0xFF;  // Board / BoardInfo of a wall
constexpr std::uint8_t SQ_EMPTY = 0xFE; // Board / BoardInfo of an empty square
constexpr std::uint8_t POS_HAND = 255;  // CKoma::m_nPos of a piece in hand
constexpr std::uint8_t NO_INDEX = 255;  // no piece (m_nOuIndex, m_nGetIndex)

constexpr int MakePos(int file, int rank) { return BOARD_ORIGIN + (rank - 1) * BOARD_WIDTH + (9 - file); }
constexpr int PosCol(int pos) { return (pos - BOARD_ORIGIN) % BOARD_WIDTH; }  // 0 = ninth file
constexpr int PosRow(int pos) { return (pos - BOARD_ORIGIN) / BOARD_WIDTH; }  // 0 = first rank
constexpr int PosFile(int pos) { return 9 - PosCol(pos); }
constexpr int PosRank(int pos) { return PosRow(pos) + 1; }
constexpr bool IsBoardSquare(int pos)
{
    return pos >= BOARD_ORIGIN && pos <= MakePos(1, 9) && PosCol(pos) < 9;
}

// ---- Piece kinds and codes. Code = owner << 4 | promoted << 3 | kind.
enum {
    KIND_OU = 0,   // 玉
    KIND_HI = 1,   // 飛
    KIND_KAKU = 2, // 角
    KIND_KIN = 3,  // 金
    KIND_GIN = 4,  // 銀
    KIND_KEI = 5,  // 桂
    KIND_KYO = 6,  // 香
    KIND_FU = 7,   // 歩
};
constexpr int KIND_NUM = 8;
constexpr int MakeKomaCode(int owner, int nari, int kind) { return owner << 4 | nari << 3 | kind; }

// ---- Capacities.
constexpr int KOMA_MAX = 40;
constexpr int MOCHIGOMA_LIST_MAX = 36;  // hand entries per side and kind
constexpr int KIKI_LIST_MAX = 18;       // attackers per side and square
constexpr int UNDO_LOG_MAX = 800;       // change-log entries of one move, marker included

// ---- Directions. Offsets for the first player; the second player's are negated.
constexpr int DIR_NUM = 10;
inline constexpr int g_nDirOffset[DIR_NUM] = {-18, -17, -16, -1, 1, 16, 17, 18, -35, -33};
// Move type per code without owner (0..15) and direction: 0 none, 1 step, 2 slide.
enum { MOVE_NONE = 0, MOVE_STEP = 1, MOVE_SLIDE = 2 };
inline constexpr std::uint8_t g_nMoveType[16][DIR_NUM] = {
    // 0  1  2  3  4  5  6  7  8  9   (direction index)
    {1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 0 玉
    {0, 2, 0, 2, 2, 0, 2, 0, 0, 0},  // 1 飛
    {2, 0, 2, 0, 0, 2, 0, 2, 0, 0},  // 2 角
    {1, 1, 1, 1, 1, 0, 1, 0, 0, 0},  // 3 金
    {1, 1, 1, 0, 0, 1, 0, 1, 0, 0},  // 4 銀
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1},  // 5 桂
    {0, 2, 0, 0, 0, 0, 0, 0, 0, 0},  // 6 香
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0},  // 7 歩
    {1, 1, 1, 1, 1, 1, 1, 1, 0, 0},  // 8 king (never promoted)
    {1, 2, 1, 2, 2, 1, 2, 1, 0, 0},  // 9 龍
    {2, 1, 2, 1, 1, 2, 1, 2, 0, 0},  // 10 馬
    {1, 1, 1, 1, 1, 0, 1, 0, 0, 0},  // 11 gold (never promoted)
    {1, 1, 1, 1, 1, 0, 1, 0, 0, 0},  // 12 全
    {1, 1, 1, 1, 1, 0, 1, 0, 0, 0},  // 13 圭
    {1, 1, 1, 1, 1, 0, 1, 0, 0, 0},  // 14 杏
    {1, 1, 1, 1, 1, 0, 1, 0, 0, 0},  // 15 と
};
// The directions of each code in index order (the order the attack updates walk them), and their number.
struct CDirLists {
    std::uint8_t m_nList[16][DIR_NUM];
    std::uint8_t m_nNum[16];
};
constexpr CDirLists MakeDirLists()
{
    CDirLists r{};
    for (int c = 0; c < 16; c++) {
        int n = 0;
        for (int d = 0; d < DIR_NUM; d++)
            if (g_nMoveType[c][d] != MOVE_NONE)
                r.m_nList[c][n++] = static_cast<std::uint8_t>(d);
        r.m_nNum[c] = static_cast<std::uint8_t>(n);
    }
    return r;
}
inline constexpr CDirLists g_DirLists = MakeDirLists();

// m_pKomaKiki entries: 0 none, 1 step, KIKI_SLIDE + d a slide along d, KIKI_XRAY + d an x-ray along d.
constexpr std::uint8_t KIKI_STEP = 1;
constexpr std::uint8_t KIKI_SLIDE = 2;
constexpr std::uint8_t KIKI_XRAY = 0x80;

// ---- Names: piece names by code without owner, numerals 1..10 ("一".."十"; index 0 unused).
extern const char* const g_szKomaName[16];
extern const char* const g_szKanjiNum[11];

// ---- Material tables. Board value by code without owner; hand value of a whole holding by kind and count.
extern const std::int16_t g_nKomaValue[16];
extern const std::int16_t g_nMochiValue[KIND_NUM][19];
constexpr int OU_BOARD_VALUE_RECALC = 44;  // a king on the board in a full recompute
extern const std::uint8_t g_nFullSet[KIND_NUM];  // 2 2 2 4 4 4 4 18

// ---- Hash keys: 32 piece codes x 221 squares.
extern std::uint64_t g_HashKey[32][BOARD_SIZE];
// Fills g_HashKey from the Mersenne Twister seeded with 4357; called once at start-up.
void InitHashKeyTable();
constexpr std::uint64_t HIRATE_HASH = 0x4081bcf0e63282faULL;

// ---- MochigomaPack: the first player's hand; rook 0-3, bishop 4-7, gold 8-11, silver 12-15,
// knight 16-19, lance 20-23, pawn 24-31.
constexpr std::uint32_t MOCHIGOMA_GUARD_MASK = 0x80888888u;
constexpr int MochigomaShift(int kind) { return kind == KIND_FU ? 24 : (kind - 1) * 4; }
constexpr std::uint32_t MochigomaMask(int kind) { return kind == KIND_FU ? 0xFF000000u : 0xFu << ((kind - 1) * 4); }
// Every count of pack a is at least the count of pack b.
constexpr bool MochigomaCovers(std::uint32_t a, std::uint32_t b) { return ((a - b) & MOCHIGOMA_GUARD_MASK) == 0; }

// Start-position indexes.
enum {
    TEAI_OTHER = -2,
    TEAI_CURRENT = -1,
    TEAI_HIRATE = 0,
    TEAI_KYO = 1,
    TEAI_MIGI_KYO = 2,
    TEAI_KAKU = 3,
    TEAI_HISHA = 4,
    TEAI_HIKYO = 5,
    TEAI_NIMAI = 6,
    TEAI_YONMAI = 7,
    TEAI_ROKUMAI = 8,
    TEAI_HACHIMAI = 9,
    TEAI_JUMAI = 10,
    TEAI_KYUMAI = 11,
};
extern const char* const g_szTeaiName[12];

// ---- One piece, four bytes.
class CKoma {
public:
    std::uint8_t m_nKind;  // 0..7
    std::uint8_t m_nOwner; // 0 first player, 1 second player
    std::uint8_t m_nPos;   // square, POS_HAND in hand
    std::uint8_t m_bNari;  // 1 promoted

    int GetCode() const { return m_nOwner << 4 | m_bNari << 3 | m_nKind; }
    void Set(int kind, int owner, int pos, int nari)
    {
        m_nKind = static_cast<std::uint8_t>(kind);
        m_nOwner = static_cast<std::uint8_t>(owner);
        m_nPos = static_cast<std::uint8_t>(pos);
        m_bNari = static_cast<std::uint8_t>(nari);
    }
    // Board value by kind and promotion; logs a note when called for a piece in hand.
    int GetScore() const;
    // " 飛(2,8)", "v歩(持)" ...
    std::string GetString() const;
    void Print() const;
};
static_assert(sizeof(CKoma) == 4);

// ---- The key of a position for histories, books and tables.
struct CBoardKey {
    std::uint64_t m_nHash;
    std::uint32_t MochigomaPack;
    std::uint8_t m_nSide;
    std::uint8_t m_bOute;  // the side to move is in check (not compared)
};

// ---- The undo record of one move: a snapshot of the scalars and a change log.
class CBoardUndo {
public:
    std::uint64_t m_nHash;
    std::int16_t m_nKomaToku;
    std::uint32_t MochigomaPack;
    std::uint8_t m_nPhase;
    std::int16_t m_nProgress;
    std::int16_t m_nExchangeValueOld[2];
    std::int16_t m_nExchangeValue[2];
    std::uint8_t m_nExchangeKomaOld[2];
    std::uint8_t m_nExchangeKoma[2];
    // The change log, oldest first, from place 1 on; place 0 always holds 0, the floor of the log, and
    // 0 also marks the start of a move. An entry with the two top bits clear holds a byte's offset in
    // CBoard and, in bits 48-55, its value before the change (Entry); the others describe attack-table
    // edits and are read by UnMove (board_move.cpp).
    std::uint64_t m_nLog[UNDO_LOG_MAX];
    std::int32_t m_nTop;  // the next free place
    // Set when a move needed more entries than the log holds; UnMove then rebuilds the attack tables.
    std::uint8_t m_bOverflow;
    // Set when Move refused the record; UnMove then only restores the exchange caches.
    std::uint8_t m_bRejected;

    static constexpr std::uint64_t Entry(std::uint32_t offset, std::uint8_t oldValue)
    {
        return std::uint64_t{oldValue} << 48 | offset;
    }
    void ClearLog()
    {
        m_nLog[0] = 0;
        m_nTop = 1;
        m_bOverflow = 0;
    }
    void PushMarker()
    {
        if (m_nTop < UNDO_LOG_MAX)
            m_nLog[m_nTop++] = 0;
        else
            m_bOverflow = 1;
    }
};
static_assert(std::is_trivially_copyable_v<CBoardUndo>);

// ---- The position.
class CBoard {
public:
    std::uint64_t m_nHash;
    std::uint32_t MochigomaPack;
    CKoma m_Koma[KOMA_MAX];
    std::uint16_t m_nTesu;
    std::int16_t m_nProgress;
    std::int16_t m_nKomaToku;
    std::int16_t m_nExchangeValueOld[2];
    std::int16_t m_nExchangeValue[2];
    std::uint8_t m_nExchangeKomaOld[2];
    std::uint8_t m_nExchangeKoma[2];
    std::uint8_t m_nSide;
    std::uint8_t m_nKomaNum;
    std::uint8_t m_nPhase;
    std::uint8_t m_bHirateStart;
    std::uint8_t m_bKikiError;
    std::uint8_t Board[BOARD_SIZE];      // piece index, SQ_EMPTY, SQ_WALL
    std::uint8_t BoardInfo[BOARD_SIZE];  // piece code, SQ_EMPTY, SQ_WALL
    std::uint8_t m_nMochigomaNum[2][KIND_NUM];
    std::uint8_t m_nMochigomaList[2][KIND_NUM][MOCHIGOMA_LIST_MAX];
    std::uint8_t m_pKiki[2][BOARD_SIZE];
    std::uint8_t m_pKomaKiki[KOMA_MAX][BOARD_SIZE];
    std::uint8_t m_pKikiKomaList[2][BOARD_SIZE][KIKI_LIST_MAX];
    std::uint8_t m_pTobiKiki[2][BOARD_SIZE];
    std::uint8_t m_bFu[2][9];
    std::uint8_t m_nOuIndex[2];
    std::uint8_t m_nKindTop[KIND_NUM];
    std::uint8_t m_nKindNum[KIND_NUM];
    std::uint8_t m_nTobiIndex[8];
    std::uint8_t m_nTobiNum;

    // ---- Recompute helpers (from m_Koma).
    void CalcMaterial();
    std::uint64_t CalcHash();  // stores and returns the hash (complemented for the second player)
    int CheckNifu();           // pawn columns; 0 at a second unpromoted pawn of a side in one column
    void RebuildHands();       // hand counts, hand lists, MochigomaPack
    void IndexKinds();         // m_nKindTop, m_nKindNum, m_nTobiIndex, m_nTobiNum
    std::uint32_t CalcMochigomaPack() const;  // the pack from the first player's counts

    // ---- Tests and accessors.
    int IsHirate() const;
    void GetKey(CBoardKey& key) const;
    int EqualsKey(const CBoardKey& key) const;
    const CKoma* GetOu(int side) const;
    int IsOute(int side) const;  // the given side gives check
    int GetMochigomaIndex(int kind, int side) const;
    int CanPieceMove(int col, int row, int side) const;

    // ---- Making and unmaking moves.
    void SaveUndo(CBoardUndo& undo) const;
    int Move(const CSST& sst, CBoardUndo& undo);
    void UnMove(CBoardUndo& undo, const CSST& sst);
    void UpdateHash(const CSST& sst);
    void UpdateKomaToku(const CSST& sst);
    void ReturnGetKoma(const CSST& sst);
    void InitKiki();

    // ---- Attack-table check and dumps.
    int Check();
    std::string DumpKiki(int side) const;
    std::string DumpTobiKiki(int side) const;
    std::string DumpKikiList(int side) const;
    std::string DumpKomaKiki(int nIndex) const;
    static void PrintKomaCode(int code);

    // ---- Progress and phase (returns the phase).
    int CalcProgress(int bLog = 0);

    // ---- Static exchange evaluation (results from the first player's point of view).
    int CalcExchangeValueOld(int side, int* pTarget);
    int CalcExchangeValue(int side, int* pTarget);
    int CalcSquareExchangeOld(int pos, int side);
    int CalcSquareExchange(int pos, int side);
    int CalcPinLoss(int nAttacker, int capturePos, int bCanPromote, int* pPinKoma);
    int CalcPinLossParam(int nAttacker, int capturePos, int bCanPromote, int* pPinKoma);
    // Attacker lists hold piece indexes; pin loss and pinning piece are indexed by piece index.
    int CalcExchangeSequence(int side, int value, int pos, int nTarget, int nRest0, int nRest1,
                             const int* pList0, const int* pList1, int j0, int j1,
                             const int* pPinLoss, const int* pPinKoma);
    int CalcExchangeSequenceParam(int side, int value, int pos, int nTarget, int nRest0, int nRest1,
                                  const int* pList0, const int* pList1, int j0, int j1,
                                  const int* pPinLoss, const int* pPinKoma);
    int CanAttackFrom(int nIndex, int side, int kind, int pos, int nari, int targetPos) const;

    // ---- Static evaluation, from the first player's point of view, and its terms (eval/).
    int Evaluate(CForm* pFormSente, CForm* pFormGote, int bPrint);
    // The formation term of one side: how far its pieces have built the formation, with the king's and
    // the rooks' files; 0 without a formation.
    int EvalForm(int side, const CForm* pForm) const;
    int EvalKingGuard(int side, CForm* pFormSente, CForm* pFormGote, int bPrint) const;
    int CalcKingOpenness(int side) const;
    int EvalKing24(int side, int* pOwnSum, int* pEnemySum, int* pBothSidesAttacked, int* pBothSidesLost,
                   int bPrint) const;
    int EvalKingKiki(int bPrint) const;
    int EvalKP(int p, int bPrint) const;
    int EvalKM() const;
    int EvalKPP() const;
    int EvalAdjacent() const;
    void EvalBishop(int* pForward, int* pBackward, int* pCantMove, int* pOneSideHorse, int* pHeadDefence) const;
    void EvalRook(int* pForward, int* pSideways, int* pBackward, int* pCantMove, int* pOneSideDragon) const;
    int EvalPromotionThreat() const;
    int EvalLancePin() const;
    int EvalSilver() const;
    int EvalKnight() const;
    int EvalPawnRank() const;
    int EvalPawnDropFiles() const;
    int EvalGoldSilverDefence() const;

    // ---- Position analysis for move ordering, and the fast position tests of the node and mate searches
    // (eval/). The tests read the attack tables only; FindMate1Ply plays candidates and restores the board.
    int Analyze(CPositionAnalysis* pRecord, CForm* pEnemyForm);
    double GetTsumeLikelihood(int side) const;
    int HasWeakSquareNearKing() const;
    int IsKeimaFork(int nIndex) const;
    int CanPromoteNext() const;
    int HasCaptureThreat(int side, int bSkipPawns) const;
    int HasThreatOnBetterPiece(int nIndex) const;
    int HasKingAttackSquare() const;
    int FindMate1Ply(int side, CSST& mate);

    // ---- Repetition, entering king, pins, packed positions.
    int CheckSennichite(const CBoardKey* pHistory, int nCount, int bPrint) const;
    int CheckSennichiteMove(const CSST& sst, const CBoardKey* pHistory, int nCount);
    int CanDeclareNyuugyoku() const;
    int IsPinned(int nIndex) const;
    std::string GetPinnedKomaText() const;
    int Pack(std::uint8_t* pBuffer) const;  // writes 2 + 2n bytes, returns that length
    int Unpack(const std::uint8_t* pPacked, int nTesu);
    int CalcSimilarHash(int side, std::uint64_t* pHash) const;

    // ---- Position texts and handicaps.
    // The readers return 1 on success and 0 when the text is refused; then pError, when given, receives
    // the reason (one line a person can read: which rank, which piece) and the position is unchanged.
    // Beyond the set-up's own checks a text must give a position a game can reach: no piece that can
    // never move again, and a side to move that cannot capture the other king.
    int Init(const std::string& bod, std::string* pError = nullptr);
    int InitCSA(const std::string& csa, std::string* pError = nullptr);
    int InitSFEN(const std::string& sfen, std::string* pError = nullptr);
    std::string GetBODString(int nTeai, int bTesu) const;
    std::string GetCSAString(int bTesu) const;
    std::string GetSFENString(int bTesu) const;
    void PrintBOD() const;
    int InitTeai(int nTeai);
    int GetTeaiIndex() const;
    int EqualsText(const std::string& bod) const;
    int IsSymmetric() const;

    // ---- Set-up and transforms.
    int InitFromKoma(std::string* pError = nullptr);  // pError as for the readers
    int InitHirate();
    int SetRestToHand(int side);
    int MirrorLR();
    int Reverse();
    int ToggleSide();
};
static_assert(std::is_trivially_copyable_v<CBoard>);
static_assert(std::is_standard_layout_v<CBoard>);
static_assert(sizeof(CBoard) < 65536, "the undo log addresses bytes of the record in 16 bits");

// Sorts ids by ascending keys (selection sort, earliest minimum first).
void SortByKey(int* pIds, int* pKeys, int nCount);

// Position set-up: a caller-filled piece list turned into a complete position, the even game, the
// rest of the full set given to a hand, and the transforms (mirror, reversal, side to move).
#include <string_view>

#include "board/board.h"
#include "board/board_text.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF ERROR_COLOUR = 0x000080;

// Checks everything the set-up derives tables from, before anything is written, so that a bad piece
// list is reported and leaves the record as it was. The first six messages come in the order the
// set-up has always met them; the checks after them keep a bad list from reaching the tables
// (a square or a hand list written out of bounds, a king nowhere on the board, a piece hidden
// under another one).
int ValidateKomaList(const CBoard& board, std::string* pError)
{
    const int nNum = board.m_nKomaNum;
    if (nNum == 0)
        return SetupFailure(pError, "[ERROR] 駒の数が0です\r\n");
    if (nNum > KOMA_MAX)
        return SetupFailure(pError, "[ERROR] 駒の数が40を超えています\r\n");

    int nKindCount[KIND_NUM] = {};
    int nKnown = 0;
    for (int i = 0; i < nNum; i++) {
        const int kind = board.m_Koma[i].m_nKind;
        if (kind < KIND_NUM) {
            nKindCount[kind]++;
            nKnown++;
        }
    }
    if (nKindCount[KIND_OU] == 0)
        return SetupFailure(pError, "玉が１つも無い\r\n");
    for (int kind = 0; kind < KIND_NUM; kind++) {
        if (nKindCount[kind] > g_nFullSet[kind]) {
            return SetupFailure(pError, "駒数に誤りがあります\r\n",
                                std::string(KomaKindName(kind, 0)) + "が" + std::to_string(nKindCount[kind]) +
                                    "枚ある（最大" + std::to_string(g_nFullSet[kind]) + "枚）");
        }
    }
    if (nKnown != nNum)
        return SetupFailure(pError, "駒数が合わない\r\n");
    if (board.m_nSide > 1)
        return SetupFailure(pError, "[ERROR] 手番が不正です\r\n");

    bool bUsed[BOARD_SIZE] = {};
    int nKing[2] = {};
    bool bFu[2][9] = {};
    for (int i = 0; i < nNum; i++) {
        const CKoma& koma = board.m_Koma[i];
        const bool bInHand = koma.m_nPos == POS_HAND;
        // Kings and golds have no promoted form; a code for one would not round-trip through any text.
        const bool bBadNari = koma.m_bNari > 1 ||
                              (koma.m_bNari && (koma.m_nKind == KIND_OU || koma.m_nKind == KIND_KIN));
        if (koma.m_nOwner > 1 || bBadNari || (!bInHand && !IsBoardSquare(koma.m_nPos)))
            return SetupFailure(pError, "[ERROR] 駒の持ち主・位置・成りが不正です\r\n");
        if (koma.m_nKind == KIND_OU) {
            if (bInHand)
                return SetupFailure(pError, "[ERROR] 玉が持ち駒になっています\r\n", SideName(koma.m_nOwner));
            if (++nKing[koma.m_nOwner] > 1)
                return SetupFailure(pError, "[ERROR] 同じ側の玉が２つあります\r\n", SideName(koma.m_nOwner));
        }
        if (bInHand)
            continue;
        if (bUsed[koma.m_nPos])
            return SetupFailure(pError, "[ERROR] 同じ升に駒が２つあります\r\n", SquareName(koma.m_nPos));
        bUsed[koma.m_nPos] = true;
    }
    for (int i = 0; i < nNum; i++) {
        const CKoma& koma = board.m_Koma[i];
        if (koma.m_nKind != KIND_FU || koma.m_bNari || koma.m_nPos == POS_HAND)
            continue;
        bool& bMarked = bFu[koma.m_nOwner][PosCol(koma.m_nPos)];
        if (bMarked) {
            return SetupFailure(pError, "二歩です\r\n",
                                std::string(SideName(koma.m_nOwner)) + "の" +
                                    std::to_string(PosFile(koma.m_nPos)) + "筋");
        }
        bMarked = true;
    }
    return 1;
}

}  // namespace

int SetupFailure(std::string* pError, const char* szLog, const std::string& strDetail)
{
    OutputLog(szLog, ERROR_COLOUR, 0);
    if (pError != nullptr) {
        std::string_view text(szLog);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        *pError = text;
        if (!strDetail.empty())
            *pError += "：" + strDetail;
    }
    return 0;
}

const char* SideName(int owner) { return owner == 0 ? "先手" : "後手"; }

const char* KomaKindName(int kind, int nari)
{
    // Code 8 would read "王"; every king is named "玉".
    return g_szKomaName[kind == KIND_OU ? KIND_OU : ((nari ? 8 : 0) | (kind & 7))];
}

std::string SquareName(int pos)
{
    if (!IsBoardSquare(pos))
        return "持ち駒";
    return std::to_string(PosFile(pos)) + g_szKanjiNum[PosRank(pos)];
}

// The even game in set-up order: kings, rooks, bishops, golds, silvers, knights, lances, pawns.
const CKoma g_HirateKoma[KOMA_MAX] = {
    {KIND_OU, 0, MakePos(5, 9), 0},   {KIND_OU, 1, MakePos(5, 1), 0},
    {KIND_HI, 0, MakePos(2, 8), 0},   {KIND_HI, 1, MakePos(8, 2), 0},
    {KIND_KAKU, 0, MakePos(8, 8), 0}, {KIND_KAKU, 1, MakePos(2, 2), 0},
    {KIND_KIN, 0, MakePos(6, 9), 0},  {KIND_KIN, 0, MakePos(4, 9), 0},
    {KIND_KIN, 1, MakePos(6, 1), 0},  {KIND_KIN, 1, MakePos(4, 1), 0},
    {KIND_GIN, 0, MakePos(7, 9), 0},  {KIND_GIN, 0, MakePos(3, 9), 0},
    {KIND_GIN, 1, MakePos(7, 1), 0},  {KIND_GIN, 1, MakePos(3, 1), 0},
    {KIND_KEI, 0, MakePos(8, 9), 0},  {KIND_KEI, 0, MakePos(2, 9), 0},
    {KIND_KEI, 1, MakePos(8, 1), 0},  {KIND_KEI, 1, MakePos(2, 1), 0},
    {KIND_KYO, 0, MakePos(9, 9), 0},  {KIND_KYO, 0, MakePos(1, 9), 0},
    {KIND_KYO, 1, MakePos(9, 1), 0},  {KIND_KYO, 1, MakePos(1, 1), 0},
    {KIND_FU, 0, MakePos(9, 7), 0},   {KIND_FU, 0, MakePos(8, 7), 0},
    {KIND_FU, 0, MakePos(7, 7), 0},   {KIND_FU, 0, MakePos(6, 7), 0},
    {KIND_FU, 0, MakePos(5, 7), 0},   {KIND_FU, 0, MakePos(4, 7), 0},
    {KIND_FU, 0, MakePos(3, 7), 0},   {KIND_FU, 0, MakePos(2, 7), 0},
    {KIND_FU, 0, MakePos(1, 7), 0},   {KIND_FU, 1, MakePos(9, 3), 0},
    {KIND_FU, 1, MakePos(8, 3), 0},   {KIND_FU, 1, MakePos(7, 3), 0},
    {KIND_FU, 1, MakePos(6, 3), 0},   {KIND_FU, 1, MakePos(5, 3), 0},
    {KIND_FU, 1, MakePos(4, 3), 0},   {KIND_FU, 1, MakePos(3, 3), 0},
    {KIND_FU, 1, MakePos(2, 3), 0},   {KIND_FU, 1, MakePos(1, 3), 0},
};

void AddRestToHand(CBoard& board, int side)
{
    int nKindCount[KIND_NUM] = {};
    for (int i = 0; i < board.m_nKomaNum && i < KOMA_MAX; i++) {
        if (board.m_Koma[i].m_nKind < KIND_NUM)
            nKindCount[board.m_Koma[i].m_nKind]++;
    }
    for (int kind = KIND_HI; kind < KIND_NUM; kind++) {
        for (int n = nKindCount[kind]; n < g_nFullSet[kind] && board.m_nKomaNum < KOMA_MAX; n++)
            board.m_Koma[board.m_nKomaNum++].Set(kind, side, POS_HAND, 0);
    }
}

int CBoard::InitFromKoma(std::string* pError)
{
    if (!ValidateKomaList(*this, pError))
        return 0;

    m_bKikiError = 0;
    m_nProgress = 0;
    m_nPhase = 0;
    for (int side = 0; side < 2; side++) {
        m_nExchangeValueOld[side] = 0;
        m_nExchangeValue[side] = 0;
        m_nExchangeKomaOld[side] = NO_INDEX;
        m_nExchangeKoma[side] = NO_INDEX;
    }

    // Selection sort by kind: the earliest entry of the smallest kind comes forward.
    for (int i = 0; i + 1 < m_nKomaNum; i++) {
        int nBest = i;
        for (int j = i + 1; j < m_nKomaNum; j++) {
            if (m_Koma[j].m_nKind < m_Koma[nBest].m_nKind)
                nBest = j;
        }
        if (nBest != i) {
            const CKoma tmp = m_Koma[i];
            m_Koma[i] = m_Koma[nBest];
            m_Koma[nBest] = tmp;
        }
    }
    // The first player's king takes index 0 when both kings are there.
    if (m_nKomaNum > 1 && m_Koma[1].m_nKind == KIND_OU && m_Koma[0].m_nOwner == 1) {
        const CKoma tmp = m_Koma[0];
        m_Koma[0] = m_Koma[1];
        m_Koma[1] = tmp;
    }
    m_nOuIndex[0] = m_nOuIndex[1] = NO_INDEX;
    for (int i = 0; i < 2 && i < m_nKomaNum; i++) {
        if (m_Koma[i].m_nKind == KIND_OU)
            m_nOuIndex[m_Koma[i].m_nOwner] = static_cast<std::uint8_t>(i);
    }

    for (int pos = 0; pos < BOARD_SIZE; pos++)
        Board[pos] = BoardInfo[pos] = IsBoardSquare(pos) ? SQ_EMPTY : SQ_WALL;
    for (int i = 0; i < m_nKomaNum; i++) {
        const CKoma& koma = m_Koma[i];
        if (koma.m_nPos == POS_HAND)
            continue;
        Board[koma.m_nPos] = static_cast<std::uint8_t>(i);
        BoardInfo[koma.m_nPos] = static_cast<std::uint8_t>(koma.GetCode());
    }

    RebuildHands();
    IndexKinds();
    InitKiki();
    CalcMaterial();
    CalcHash();
    CheckNifu();
    CalcProgress(0);
    return 1;
}

int CBoard::InitHirate()
{
    m_nSide = 0;
    m_nKomaNum = KOMA_MAX;
    m_nTesu = 0;
    m_bHirateStart = 1;
    for (int i = 0; i < KOMA_MAX; i++)
        m_Koma[i] = g_HirateKoma[i];
    return InitFromKoma();
}

int CBoard::SetRestToHand(int side)
{
    if (side < 0 || side > 1 || !InitFromKoma())
        return 0;
    AddRestToHand(*this, side);
    return 1;
}

int CBoard::MirrorLR()
{
    for (int i = 0; i < m_nKomaNum && i < KOMA_MAX; i++) {
        CKoma& koma = m_Koma[i];
        if (IsBoardSquare(koma.m_nPos))
            koma.m_nPos = static_cast<std::uint8_t>(MakePos(10 - PosFile(koma.m_nPos), PosRank(koma.m_nPos)));
    }
    return InitFromKoma();
}

int CBoard::Reverse()
{
    for (int i = 0; i < m_nKomaNum && i < KOMA_MAX; i++) {
        CKoma& koma = m_Koma[i];
        koma.m_nOwner ^= 1;
        if (IsBoardSquare(koma.m_nPos))
            koma.m_nPos = static_cast<std::uint8_t>(BOARD_SIZE - 1 - koma.m_nPos);
    }
    m_nSide ^= 1;
    return InitFromKoma();
}

int CBoard::ToggleSide()
{
    m_nSide ^= 1;
    return InitFromKoma();
}

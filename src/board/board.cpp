// The position record: recompute helpers that derive one part of the record from m_Koma, and the
// accessors and tests that only read it.
#include "board/board.h"

// Sums each side's material and stores the first player's total minus the second's. Hand pieces
// count once per kind, through the value of the whole holding at that count. A king on the board
// counts OU_BOARD_VALUE_RECALC; other board pieces use g_nKomaValue.
void CBoard::CalcMaterial()
{
    int sum[2] = {0, 0};
    for (int side = 0; side < 2; side++)
        for (int kind = 0; kind < KIND_NUM; kind++)
            sum[side] += g_nMochiValue[kind][m_nMochigomaNum[side][kind]];
    for (int i = 0; i < m_nKomaNum; i++) {
        const CKoma& k = m_Koma[i];
        if (k.m_nPos == POS_HAND)
            continue;
        // The index is the code without its owner bit. For example, a promoted pawn gives 1 << 3 |
        // 7 = 15.
        sum[k.m_nOwner & 1] += k.m_nKind == KIND_OU ? OU_BOARD_VALUE_RECALC : g_nKomaValue[(k.m_bNari << 3 | k.m_nKind) & 15];
    }
    m_nKomaToku = static_cast<std::int16_t>(sum[0] - sum[1]);
}

// Only board pieces enter the hash, so the hands are left to MochigomaPack in the key. XOR makes
// the order of the pieces irrelevant.
std::uint64_t CBoard::CalcHash()
{
    std::uint64_t hash = 0;
    for (int i = 0; i < m_nKomaNum; i++) {
        const CKoma& k = m_Koma[i];
        if (k.m_nPos != POS_HAND)
            hash ^= g_HashKey[k.GetCode() & 31][k.m_nPos];
    }
    // With the second player to move the whole hash is complemented, so the same placement gives
    // two different keys.
    m_nHash = m_nSide ? ~hash : hash;
    return m_nHash;
}

// On a duplicate this returns at once, leaving m_bFu only partly filled.
int CBoard::CheckNifu()
{
    for (auto& side : m_bFu)
        for (auto& col : side)
            col = 0;
    for (int i = 0; i < m_nKomaNum; i++) {
        const CKoma& k = m_Koma[i];
        if (k.m_nKind != KIND_FU || k.m_bNari || k.m_nPos == POS_HAND)
            continue;
        std::uint8_t& mark = m_bFu[k.m_nOwner & 1][PosCol(k.m_nPos)];
        if (mark)
            return 0;
        mark = 1;
    }
    return 1;
}

// Packs only the first player's hand, from the rook to the pawn; the king has no field. For
// example, one rook and two pawns give 1 | 2 << 24 = 0x02000001.
std::uint32_t CBoard::CalcMochigomaPack() const
{
    std::uint32_t pack = 0;
    for (int kind = KIND_HI; kind < KIND_NUM; kind++)
        pack |= static_cast<std::uint32_t>(m_nMochigomaNum[0][kind]) << MochigomaShift(kind);
    return pack;
}

// Hand lists are filled in piece-index order. Once a side holds MOCHIGOMA_LIST_MAX of one kind,
// further pieces of that kind are left out of both the count and the list.
void CBoard::RebuildHands()
{
    for (auto& side : m_nMochigomaNum)
        for (auto& n : side)
            n = 0;
    for (int i = 0; i < m_nKomaNum; i++) {
        const CKoma& k = m_Koma[i];
        if (k.m_nPos != POS_HAND)
            continue;
        std::uint8_t& n = m_nMochigomaNum[k.m_nOwner & 1][k.m_nKind & 7];
        if (n < MOCHIGOMA_LIST_MAX)
            m_nMochigomaList[k.m_nOwner & 1][k.m_nKind & 7][n++] = static_cast<std::uint8_t>(i);
    }
    MochigomaPack = CalcMochigomaPack();
}

// m_nTobiIndex holds eight entries: the full sets of rooks, bishops and lances (2 + 2 + 4).
void CBoard::IndexKinds()
{
    for (int kind = 0; kind < KIND_NUM; kind++)
        m_nKindNum[kind] = 0;
    m_nTobiNum = 0;
    for (int i = 0; i < m_nKomaNum; i++) {
        const int kind = m_Koma[i].m_nKind & 7;
        m_nKindNum[kind]++;
        if (kind == KIND_HI || kind == KIND_KAKU || kind == KIND_KYO)
            m_nTobiIndex[m_nTobiNum++] = static_cast<std::uint8_t>(i);
    }
    // The runs follow one another in kind order; an absent kind's run starts where the next begins.
    int top = 0;
    // This is a prefix sum of the counts. For example, counts 2, 2, 2 for king, rook and bishop
    // give tops 0, 2, 4.
    for (int kind = 0; kind < KIND_NUM; kind++) {
        m_nKindTop[kind] = static_cast<std::uint8_t>(top);
        top += m_nKindNum[kind];
    }
}

int CBoard::IsHirate() const
{
    // The pack covers only the first player's hand, so the second player's hand is not tested
    // here.
    return m_nSide == 0 && m_nHash == HIRATE_HASH && MochigomaPack == 0;
}

const CKoma* CBoard::GetOu(int side) const
{
    const int idx = m_nOuIndex[side & 1];
    return idx == NO_INDEX ? nullptr : &m_Koma[idx];
}

// Looks up the opposing king and reads this side's attack count on its square. It gives 0 when
// that king is absent or in hand.
int CBoard::IsOute(int side) const
{
    const CKoma* pOu = GetOu(side ^ 1);
    if (pOu == nullptr || pOu->m_nPos == POS_HAND)
        return 0;
    return m_pKiki[side & 1][pOu->m_nPos] != 0;
}

void CBoard::GetKey(CBoardKey& key) const
{
    key.m_nHash = m_nHash;
    key.MochigomaPack = MochigomaPack;
    key.m_nSide = m_nSide;
    // The opponent checking means the side to move is in check.
    key.m_bOute = static_cast<std::uint8_t>(IsOute(m_nSide ^ 1));
}

int CBoard::EqualsKey(const CBoardKey& key) const
{
    // m_bOute is left out of the comparison.
    return key.m_nSide == m_nSide && key.m_nHash == m_nHash && key.MochigomaPack == MochigomaPack;
}

int CBoard::GetMochigomaIndex(int kind, int side) const
{
    if (kind < 0 || kind >= KIND_NUM || side < 0 || side > 1)
        return -1;
    const int n = m_nMochigomaNum[side][kind];
    // Returns the most recently listed piece of that kind, or -1 for an empty hand or out-of-range
    // arguments.
    return n == 0 ? -1 : m_nMochigomaList[side][kind][n - 1];
}

// col 0 is the ninth file and row 0 the first rank. Returns 1 when the side's piece there has a
// direct attack, not an x-ray, on a square that is empty or holds an enemy piece.
int CBoard::CanPieceMove(int col, int row, int side) const
{
    if (col < 0 || col > 8 || row < 0 || row > 8)
        return 0;
    const int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col;
    const int idx = Board[pos];
    if (idx == SQ_EMPTY || idx >= m_nKomaNum || m_Koma[idx].m_nOwner != side)
        return 0;
    for (int s = BOARD_ORIGIN; s < BOARD_SIZE; s++) {
        const int e = m_pKomaKiki[idx][s];
        if (e == 0 || e >= KIKI_XRAY || BoardInfo[s] == SQ_WALL)
            continue;
        // The owner is bit 4 of the code; empty squares are caught first.
        if (BoardInfo[s] == SQ_EMPTY || (BoardInfo[s] >> 4) != side)
            return 1;
    }
    return 0;
}

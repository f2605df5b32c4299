// Position tests beside the move rules: repetition (千日手) and perpetual check against a history of
// position keys, the entering-king declaration (入玉宣言), pinned pieces, the packed form of a position
// and the hash of a king's neighbourhood.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "shared/info_window.h"

namespace {

constexpr int NYUGYOKU_CAMP_PIECES = 10;  // pieces besides the king in the enemy camp
// Points needed, indexed by side: 28 for the first player, 27 for the second.
constexpr int NYUGYOKU_POINTS[2] = {28, 27};

inline bool InEnemyCamp(int side, int pos) { return side == 0 ? PosRow(pos) <= 2 : PosRow(pos) >= 6; }

// The kind carries no promotion, so a promoted rook or bishop still counts 5; every other piece
// counts 1.
inline int DeclarationPoints(int kind) { return kind == KIND_HI || kind == KIND_KAKU ? 5 : 1; }

const char* const SENNICHITE_RULE = "■■■■■■■■■■■■■■■■■■■■■■■\r\n";

}  // namespace

// Only entries with the same side to move are read. nSame counts those equal to this position. The
// first match sets the perpetual-check flag from whether the side to move is in check now, and any
// later unequal entry not marked as check clears it. Fewer than three matches return -nSame; three
// or more (the fourth occurrence) return 2 for perpetual check, otherwise 1.
int CBoard::CheckSennichite(const CBoardKey* pHistory, int nCount, int bPrint) const
{
    const int nOu = m_nOuIndex[m_nSide & 1];
    const bool bInCheck = nOu != NO_INDEX && m_Koma[nOu].m_nPos != POS_HAND &&
                          m_pKiki[1 - (m_nSide & 1)][m_Koma[nOu].m_nPos] != 0;
    int nSame = 0;
    bool bPerpetual = false;
    for (int i = 0; pHistory != nullptr && i < nCount; i++) {
        const CBoardKey& key = pHistory[i];
        if (key.m_nSide != m_nSide)
            continue;
        if (EqualsKey(key)) {
            if (++nSame == 1)
                bPerpetual = bInCheck;
        } else if (!key.m_bOute) {
            bPerpetual = false;
        }
    }

    if (bPrint && nSame >= 1) {
        // The count shown includes the current position, so one earlier match prints 2.
        std::string text = "過去に同じ局面があった:" + std::to_string(nSame + 1) + "回目\r\n同じ局面：";
        for (int i = 0; i < nCount; i++) {
            if (pHistory[i].m_nSide == m_nSide && EqualsKey(pHistory[i]))
                text += " " + std::to_string(i);
        }
        text += "\r\n";
        OutputLog(SENNICHITE_RULE, 0x006400, 0);
        OutputLog(text, 0x000000, 0);
        if (nSame >= 3)
            OutputLog(bPerpetual ? "★★★ 連続王手の千日手（負け） ★★★\r\n" : "★★★ 千日手(引き分け) ★★★\r\n", 0x000080, 0);
        OutputLog(SENNICHITE_RULE, 0x006400, 0);
    }

    if (nSame < 3)
        return -nSame;
    return bPerpetual ? 2 : 1;
}

// The answer is for the position after sst, with the other side to move; SaveUndo before Move lets
// UnMove restore this record.
int CBoard::CheckSennichiteMove(const CSST& sst, const CBoardKey* pHistory, int nCount)
{
    CBoardUndo undo;
    SaveUndo(undo);
    Move(sst, undo);
    const int result = CheckSennichite(pHistory, nCount, 0);
    UnMove(undo, sst);
    return result;
}

// The side to move's king must stand unattacked in the enemy camp. Pieces in hand and pieces in
// the camp score; others on the board do not. For example, rook, bishop and eight pawns in the
// camp (10 pieces, 18 points) plus ten pawns in hand make 28.
int CBoard::CanDeclareNyuugyoku() const
{
    const int side = m_nSide & 1;
    const int nOu = m_nOuIndex[side];
    if (nOu == NO_INDEX)
        return 0;
    const int ouPos = m_Koma[nOu].m_nPos;
    if (ouPos == POS_HAND || !InEnemyCamp(side, ouPos) || m_pKiki[1 - side][ouPos] != 0)
        return 0;
    int nPoints = 0;
    int nInCamp = 0;
    for (int i = 0; i < m_nKomaNum; i++) {
        const CKoma& k = m_Koma[i];
        if (k.m_nOwner != side || i == nOu)
            continue;
        if (k.m_nPos == POS_HAND) {
            nPoints += DeclarationPoints(k.m_nKind);
        } else if (InEnemyCamp(side, k.m_nPos)) {
            nPoints += DeclarationPoints(k.m_nKind);
            nInCamp++;
        }
    }
    return nPoints >= NYUGYOKU_POINTS[side] && nInCamp >= NYUGYOKU_CAMP_PIECES ? 1 : 0;
}

int CBoard::IsPinned(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nKomaNum)
        return 0;
    const CKoma& x = m_Koma[nIndex];
    const int o = x.m_nOwner & 1;
    const int q = x.m_nPos;
    if (q == POS_HAND || m_nOuIndex[o] == NO_INDEX || m_pTobiKiki[1 - o][q] == 0)
        return 0;
    // The attacker list holds at most KIKI_LIST_MAX entries; attacks that are not KIKI_SLIDE plus
    // a direction are skipped.
    const int n = m_pKiki[1 - o][q] < KIKI_LIST_MAX ? m_pKiki[1 - o][q] : KIKI_LIST_MAX;
    for (int i = 0; i < n; i++) {
        const int nSlider = m_pKikiKomaList[1 - o][q][i];
        const int e = m_pKomaKiki[nSlider][q];
        if (e < KIKI_SLIDE || e >= KIKI_SLIDE + DIR_NUM)
            continue;
        const int d = e - KIKI_SLIDE;
        // Offsets are negated for the second player. The walk stops at the first square that is
        // not empty, a wall included, and the piece is pinned when that square holds its own
        // king's index.
        const int off = m_Koma[nSlider].m_nOwner == 0 ? g_nDirOffset[d] : -g_nDirOffset[d];
        int s = q + off;
        while (Board[s] == SQ_EMPTY)
            s += off;
        if (Board[s] == m_nOuIndex[o])
            return 1;
    }
    return 0;
}

std::string CBoard::GetPinnedKomaText() const
{
    std::string text;
    for (int i = 0; i < m_nKomaNum; i++) {
        if (IsPinned(i))
            text += m_Koma[i].GetString() + " ";
    }
    return text;
}

// Side, count, then two bytes per piece: kind in bits 0-2, promotion in bit 3, owner in bit 4,
// then the square. Forty pieces give 82 bytes.
int CBoard::Pack(std::uint8_t* pBuffer) const
{
    const int n = m_nKomaNum <= KOMA_MAX ? m_nKomaNum : KOMA_MAX;
    pBuffer[0] = m_nSide;
    pBuffer[1] = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; i++) {
        const CKoma& k = m_Koma[i];
        pBuffer[2 + 2 * i] = static_cast<std::uint8_t>((k.m_nKind & 7) | (k.m_bNari & 1) << 3 | (k.m_nOwner & 1) << 4);
        pBuffer[3 + 2 * i] = k.m_nPos;
    }
    return 2 + 2 * n;
}

int CBoard::Unpack(const std::uint8_t* pPacked, int nTesu)
{
    // Packed positions come from files: read into a scratch record and keep this one on failure.
    const int n = pPacked[1];
    if (n > KOMA_MAX)
        return 0;
    CBoard scratch = *this;
    // The move number comes from the caller; InitFromKoma decides whether the pieces form a valid
    // position.
    scratch.m_nTesu = static_cast<std::uint16_t>(nTesu);
    scratch.m_nSide = pPacked[0];
    scratch.m_nKomaNum = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; i++) {
        const std::uint8_t code = pPacked[2 + 2 * i];
        scratch.m_Koma[i].Set(code & 7, code >> 4 & 1, pPacked[3 + 2 * i], code >> 3 & 1);
    }
    scratch.m_bHirateStart = 0;
    if (!scratch.InitFromKoma())
        return 0;
    *this = scratch;
    return 1;
}

// XORs keys by piece code and square around the king opposite to side, so the same arrangement
// elsewhere hashes differently. Returns 0 with a zero hash when that king is missing or in hand.
int CBoard::CalcSimilarHash(int side, std::uint64_t* pHash) const
{
    const int nOu = m_nOuIndex[1 - (side & 1)];
    if (nOu == NO_INDEX || m_Koma[nOu].m_nPos == POS_HAND) {
        *pHash = 0;
        return 0;
    }
    const int ouPos = m_Koma[nOu].m_nPos;
    // For side 0 and a king on row 0, column 4, the clipped window covers rows 0-3 and columns
    // 1-7.
    const int rowFrom = PosRow(ouPos) - (side == 0 ? 2 : 3);
    const int rowTo = PosRow(ouPos) + (side == 0 ? 3 : 2);
    std::uint64_t hash = 0;
    for (int row = rowFrom < 0 ? 0 : rowFrom; row <= rowTo && row <= 8; row++) {
        for (int col = PosCol(ouPos) - 3; col <= PosCol(ouPos) + 3; col++) {
            if (col < 0 || col > 8)
                continue;
            const int pos = BOARD_ORIGIN + row * BOARD_WIDTH + col;
            if (Board[pos] != SQ_EMPTY)
                hash ^= g_HashKey[BoardInfo[pos] & 31][pos];
        }
    }
    *pHash = hash;
    return 1;
}

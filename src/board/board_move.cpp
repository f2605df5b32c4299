// Making and unmaking moves. Every derived table of the position is kept current incrementally:
// the attack tables change only along the rays a move touches, and every changed byte is logged in
// the undo record so that UnMove replays only those bytes instead of copying the record.
#include <cstdio>
#include <utility>

#include "board/board.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF kColourError = 0x000080;

inline std::uint8_t* Bytes(CBoard& b)
{
    return reinterpret_cast<std::uint8_t*>(&b);
}

// Logs the byte's old value, then writes the new one.
inline void Write(CBoard& b, CBoardUndo& undo, std::uint8_t& ref, int value)
{
    undo.Push(static_cast<std::uint16_t>(&ref - Bytes(b)), ref);
    ref = static_cast<std::uint8_t>(value);
}

inline int OwnerSign(int owner)
{
    return owner ? -1 : 1;
}

inline void ClearExchangeCache(CBoard& b)
{
    b.m_nExchangeValueOld[0] = b.m_nExchangeValueOld[1] = 0;
    b.m_nExchangeValue[0] = b.m_nExchangeValue[1] = 0;
    b.m_nExchangeKomaOld[0] = b.m_nExchangeKomaOld[1] = 255;
    b.m_nExchangeKoma[0] = b.m_nExchangeKoma[1] = 255;
}

inline void SetPackKind(CBoard& b, int kind)
{
    if (kind == KIND_OU)
        return;  // the pack has no field for a king
    b.MochigomaPack = (b.MochigomaPack & ~MochigomaMask(kind)) |
                      static_cast<std::uint32_t>(b.m_nMochigomaNum[0][kind]) << MochigomaShift(kind);
}

// Enters one attack of piece p (owner o) on square s.
inline void AddEntry(CBoard& b, CBoardUndo& undo, int o, int s, int p, int entry)
{
    const int n = b.m_pKiki[o][s] + 1;
    Write(b, undo, b.m_pKiki[o][s], n);
    if (entry >= KIKI_SLIDE && entry < KIKI_XRAY)
        Write(b, undo, b.m_pTobiKiki[o][s], b.m_pTobiKiki[o][s] + 1);
    Write(b, undo, b.m_pKomaKiki[p][s], entry);
    if (n <= KIKI_LIST_MAX)
        Write(b, undo, b.m_pKikiKomaList[o][s][n - 1], p);
    else
        b.m_bKikiError = 1;
}

// Removes the attack of piece p (owner o) on square s, whatever kind of entry it is.
inline void RemoveEntry(CBoard& b, CBoardUndo& undo, int o, int s, int p)
{
    const int entry = b.m_pKomaKiki[p][s];
    if (entry >= KIKI_SLIDE && entry < KIKI_XRAY)
        Write(b, undo, b.m_pTobiKiki[o][s], b.m_pTobiKiki[o][s] - 1);
    const int n = b.m_pKiki[o][s] - 1;
    Write(b, undo, b.m_pKiki[o][s], n);
    Write(b, undo, b.m_pKomaKiki[p][s], 0);
    b.DeleteKikiList(undo, p, b.m_pKikiKomaList[o][s], n);
}

// Removes p's entries from s on along the ray until a square without an entry or a wall.
inline void RemoveRay(CBoard& b, CBoardUndo& undo, int o, int s, int p, int off)
{
    for (; b.Board[s] != SQ_WALL && b.m_pKomaKiki[p][s] != 0; s += off)
        RemoveEntry(b, undo, o, s, p);
}

// The nearest occupied square from s going back along -off (a wall or a piece).
inline int NearestBehind(const CBoard& b, int s, int off)
{
    s -= off;
    while (b.Board[s] == SQ_EMPTY)
        s -= off;
    return s;
}

}  // namespace

void CBoard::SaveUndo(CBoardUndo& undo) const
{
    undo.m_nHash = m_nHash;
    undo.m_nKomaToku = m_nKomaToku;
    undo.MochigomaPack = MochigomaPack;
    undo.m_nPhase = m_nPhase;
    undo.m_nProgress = m_nProgress;
    for (int i = 0; i < 2; i++) {
        undo.m_nExchangeValueOld[i] = m_nExchangeValueOld[i];
        undo.m_nExchangeValue[i] = m_nExchangeValue[i];
        undo.m_nExchangeKomaOld[i] = m_nExchangeKomaOld[i];
        undo.m_nExchangeKoma[i] = m_nExchangeKoma[i];
    }
    undo.ClearLog();
    undo.m_bRejected = 0;
}

int CBoard::DeleteKikiList(CBoardUndo& undo, int nIndex, std::uint8_t* pList, int nNewCount)
{
    int nLimit = nNewCount + 1;
    if (nLimit > KIKI_LIST_MAX)
        nLimit = KIKI_LIST_MAX;
    for (int i = 0; i < nLimit; i++) {
        if (pList[i] != nIndex)
            continue;
        for (int j = i; j < nLimit - 1; j++)
            Write(*this, undo, pList[j], pList[j + 1]);
        return 1;
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, "DeleteKikiList(): 利きが登録されていません  ki:%d KikiNum:%d\r\n", nIndex, nNewCount + 1);
    OutputLog(buf, kColourError, 0);
    if (nIndex >= 0 && nIndex < KOMA_MAX)
        OutputLog("駒:" + m_Koma[nIndex].GetString() + "\r\n", 0x000000, 0);
    OutputLog(GetBODString(0, 0), 0x000000, 0);
    std::string text = "利き駒:";
    for (int i = 0; i < nLimit; i++) {
        const int k = pList[i];
        std::snprintf(buf, sizeof buf, "%s(%d) ", k < KOMA_MAX ? m_Koma[k].GetString().c_str() : "", k);
        text += buf;
    }
    OutputLog(text + "\r\n" + std::string(52, '-') + "\r\n\r\n", 0x000000, 0);
    m_bKikiError = 1;
    return 0;
}

void CBoard::SetKomaKiki(CBoardUndo& undo, int nIndex, int pos, int owner, int kind, int nari, int bAdd)
{
    if (pos == POS_HAND)
        return;
    const int code = (nari << 3 | kind) & 15;
    const int sign = OwnerSign(owner);
    for (int k = 0; k < g_DirLists.m_nNum[code]; k++) {
        const int d = g_DirLists.m_nList[code][k];
        const int off = g_nDirOffset[d] * sign;
        if (g_nMoveType[code][d] == MOVE_STEP) {
            const int s = pos + off;
            if (Board[s] == SQ_WALL)
                continue;
            if (bAdd)
                AddEntry(*this, undo, owner, s, nIndex, KIKI_STEP);
            else
                RemoveEntry(*this, undo, owner, s, nIndex);
            continue;
        }
        for (int s = pos + off; Board[s] != SQ_WALL; s += off) {
            if (bAdd)
                AddEntry(*this, undo, owner, s, nIndex, KIKI_SLIDE + d);
            else
                RemoveEntry(*this, undo, owner, s, nIndex);
            if (Board[s] == SQ_EMPTY)
                continue;
            if (!bAdd)
                RemoveRay(*this, undo, owner, s + off, nIndex, off);
            else if ((BoardInfo[s] >> 4) == owner)
                AddXRayKiki(undo, s, nIndex, Board[s], d, off);
            break;
        }
    }
}

void CBoard::AddXRayKiki(CBoardUndo& undo, int blockerPos, int nSlider, int nBlocker, int dir, int offset)
{
    const int owner = m_Koma[nSlider].m_nOwner;
    (void)nBlocker;  // the blocker is read from BoardInfo of its square, which names it completely
    int b = blockerPos;
    for (;;) {
        const int code = BoardInfo[b] & 15;
        if ((code & 7) == KIND_OU || code == KIND_KEI)
            return;
        const int type = g_nMoveType[code][dir];
        if (type == MOVE_NONE)
            return;
        int s = b + offset;
        for (;; s += offset) {
            if (Board[s] == SQ_WALL)
                return;
            if (m_pKomaKiki[nSlider][s] == 0)
                AddEntry(*this, undo, owner, s, nSlider, KIKI_XRAY + dir);
            if (type == MOVE_STEP)
                return;
            if (Board[s] != SQ_EMPTY)
                break;
        }
        if ((BoardInfo[s] >> 4) != owner)
            return;
        b = s;
    }
}

void CBoard::UpdateTobiKiki(CBoardUndo& undo, int pos, int nIndex, int bArrive)
{
    (void)nIndex;  // the piece now on (or gone from) the square is read from BoardInfo
    if (m_pTobiKiki[0][pos] == 0 && m_pTobiKiki[1][pos] == 0)
        return;

    // The sliders through the square, cheapest first.
    int ids[2 * KIKI_LIST_MAX];
    int nIds = 0;
    for (int side = 0; side < 2; side++) {
        int n = m_pKiki[side][pos];
        if (n > KIKI_LIST_MAX)
            n = KIKI_LIST_MAX;
        for (int i = 0; i < n; i++) {
            const int p = m_pKikiKomaList[side][pos][i];
            if (m_pKomaKiki[p][pos] > KIKI_STEP)
                ids[nIds++] = p;
        }
    }
    int keys[2 * KIKI_LIST_MAX];
    for (int i = 0; i < nIds; i++)
        keys[i] = g_nKomaValue[(m_Koma[ids[i]].m_bNari << 3 | m_Koma[ids[i]].m_nKind) & 15];
    for (int i = 0; i < nIds - 1; i++) {
        int best = i;
        for (int j = i + 1; j < nIds; j++)
            if (keys[j] < keys[best])
                best = j;
        std::swap(ids[i], ids[best]);
        std::swap(keys[i], keys[best]);
    }

    for (int i = 0; i < nIds; i++) {
        const int p = ids[i];
        const int entry = m_pKomaKiki[p][pos];
        const bool bXRay = entry >= KIKI_XRAY;
        const int d = bXRay ? entry - KIKI_XRAY : entry - KIKI_SLIDE;
        const int o = m_Koma[p].m_nOwner;
        const int off = g_nDirOffset[d] * OwnerSign(o);
        if (bArrive) {
            // The arriving piece blocks the ray: what lay beyond is cut, and an own piece may carry an x-ray.
            if (Board[pos + off] != SQ_WALL && m_pKomaKiki[p][pos + off] != 0)
                RemoveRay(*this, undo, o, pos + off, p, off);
            if ((BoardInfo[pos] >> 4) != o)
                continue;
            if (!bXRay || g_nMoveType[BoardInfo[NearestBehind(*this, pos, off)] & 15][d] == MOVE_SLIDE)
                AddXRayKiki(undo, pos, p, Board[pos], d, off);
            continue;
        }
        if (bXRay) {
            const int b = NearestBehind(*this, pos, off);
            AddXRayKiki(undo, b, p, Board[b], d, off);
            continue;
        }
        // A slide through the vacated square now runs on to the next piece.
        for (int s = pos + off; Board[s] != SQ_WALL; s += off) {
            const int old = m_pKomaKiki[p][s];
            if (old == 0) {
                const int n = m_pKiki[o][s] + 1;
                Write(*this, undo, m_pKiki[o][s], n);
                if (n <= KIKI_LIST_MAX)
                    Write(*this, undo, m_pKikiKomaList[o][s][n - 1], p);
                else
                    m_bKikiError = 1;
            }
            if (old == 0 || old >= KIKI_XRAY)
                Write(*this, undo, m_pTobiKiki[o][s], m_pTobiKiki[o][s] + 1);
            Write(*this, undo, m_pKomaKiki[p][s], KIKI_SLIDE + d);
            if (Board[s] == SQ_EMPTY)
                continue;
            if ((BoardInfo[s] >> 4) == o)
                AddXRayKiki(undo, s, p, Board[s], d, off);
            break;
        }
    }
}

void CBoard::UpdateKomaToku(const CSST& sst)
{
    const int o = sst.m_nSrcOwner & 1;
    int delta = 0;
    if (sst.m_nGetIndex != NO_INDEX) {
        const int kind = sst.m_nGetKind & 7;
        const int n = m_nMochigomaNum[o][kind];
        delta += g_nKomaValue[sst.m_bGetNari << 3 | kind] + g_nMochiValue[kind][n + 1] - g_nMochiValue[kind][n];
    }
    const int kind = sst.m_nSrcKind & 7;
    if (sst.m_nSrcPos == POS_HAND) {
        const int n = m_nMochigomaNum[o][kind];
        delta += g_nKomaValue[kind] + g_nMochiValue[kind][n - 1] - g_nMochiValue[kind][n];
    }
    if (sst.m_bAfterNari)
        delta += g_nKomaValue[8 | kind] - g_nKomaValue[kind];
    m_nKomaToku = static_cast<std::int16_t>(o == 0 ? m_nKomaToku + delta : m_nKomaToku - delta);
}

void CBoard::UpdateHash(const CSST& sst)
{
    if (sst.m_nStatus != SST_MOVE) {
        m_nHash = ~m_nHash;
        return;
    }
    const int o = sst.m_nSrcOwner & 1;
    const int kind = sst.m_nSrcKind & 7;
    const int nariAfter = sst.m_bSrcNari | sst.m_bAfterNari;
    std::uint64_t h = m_nHash ^ g_HashKey[MakeKomaCode(o, nariAfter, kind)][sst.m_nAfterPos];
    if (sst.m_nSrcPos != POS_HAND)
        h ^= g_HashKey[MakeKomaCode(o, sst.m_bSrcNari, kind)][sst.m_nSrcPos];
    if (sst.m_nGetIndex != NO_INDEX)
        h ^= g_HashKey[MakeKomaCode(o ^ 1, sst.m_bGetNari, sst.m_nGetKind & 7)][sst.m_nAfterPos];
    m_nHash = ~h;
}

// A record that would make Move read or write outside the record's tables is refused. Moves from
// outside are checked by CSST::IsValid; this only keeps a corrupt record from damaging memory.
static bool FitsTables(const CBoard& b, const CSST& sst)
{
    if (sst.m_nSrcIndex >= b.m_nKomaNum || sst.m_nSrcKind >= KIND_NUM || !IsBoardSquare(sst.m_nAfterPos))
        return false;
    const int o = sst.m_nSrcOwner;
    if (o > 1)
        return false;
    if (sst.m_nSrcPos == POS_HAND) {
        if (b.m_nMochigomaNum[o][sst.m_nSrcKind] == 0 || sst.m_nGetIndex != NO_INDEX)
            return false;
    } else if (!IsBoardSquare(sst.m_nSrcPos) || b.Board[sst.m_nSrcPos] != sst.m_nSrcIndex) {
        return false;
    }
    if (sst.m_nGetIndex != NO_INDEX) {
        if (sst.m_nGetIndex >= b.m_nKomaNum || sst.m_nGetKind >= KIND_NUM || b.Board[sst.m_nAfterPos] != sst.m_nGetIndex ||
            b.m_nMochigomaNum[o][sst.m_nGetKind] >= g_nFullSet[sst.m_nGetKind])
            return false;
    } else if (b.Board[sst.m_nAfterPos] != SQ_EMPTY) {
        return false;
    }
    return true;
}

int CBoard::Move(const CSST& sst, CBoardUndo& undo)
{
    ClearExchangeCache(*this);
    undo.m_bRejected = 0;
    if (sst.m_nSrcOwner == 255 || (sst.m_nStatus == SST_MOVE && !FitsTables(*this, sst))) {
        OutputLog("CBoard::Move()  指し手が無効\r\n", 0x000000, 0);
        undo.m_bRejected = 1;
        return 0;
    }
    if (sst.m_nStatus != SST_MOVE) {
        // Pass, resignation and the other special moves only hand the move over; the hash follows
        // the side to move for all of them.
        m_nTesu++;
        m_nSide ^= 1;
        m_nHash = ~m_nHash;
        return 0;
    }

    undo.PushMarker();
    UpdateKomaToku(sst);

    const int p = sst.m_nSrcIndex;
    const int o = sst.m_nSrcOwner;
    const int kind = sst.m_nSrcKind;
    const int from = sst.m_nSrcPos;
    const int to = sst.m_nAfterPos;
    const int nariAfter = sst.m_bSrcNari | sst.m_bAfterNari;

    if (from == POS_HAND) {
        // The drop takes the last entry of the hand list; a record naming another piece of the hand
        // has that piece swapped to the end first, so the list stays exact.
        std::uint8_t* list = m_nMochigomaList[o][kind];
        const int n = m_nMochigomaNum[o][kind];
        if (list[n - 1] != p) {
            for (int i = 0; i < n - 1; i++) {
                if (list[i] == p) {
                    Write(*this, undo, list[i], list[n - 1]);
                    Write(*this, undo, list[n - 1], p);
                    break;
                }
            }
        }
        m_nMochigomaNum[o][kind]--;
        if (o == 0)
            SetPackKind(*this, kind);
    } else {
        SetKomaKiki(undo, p, from, o, kind, sst.m_bSrcNari, 0);
        if (sst.m_nGetIndex != NO_INDEX) {
            const int g = sst.m_nGetIndex;
            const int gKind = sst.m_nGetKind;
            SetKomaKiki(undo, g, to, o ^ 1, gKind, sst.m_bGetNari, 0);
            m_Koma[g].m_nOwner = static_cast<std::uint8_t>(o);
            m_Koma[g].m_nPos = POS_HAND;
            m_Koma[g].m_bNari = 0;
            Write(*this, undo, m_nMochigomaList[o][gKind][m_nMochigomaNum[o][gKind]], g);
            m_nMochigomaNum[o][gKind]++;
            if (o == 0)
                SetPackKind(*this, gKind);
            if (gKind == KIND_OU) {
                // The line ends here: the record is only good for UnMove.
                Board[from] = BoardInfo[from] = SQ_EMPTY;
                Board[to] = static_cast<std::uint8_t>(p);
                BoardInfo[to] = static_cast<std::uint8_t>(MakeKomaCode(o, sst.m_bSrcNari, kind));
                m_Koma[p].m_nPos = static_cast<std::uint8_t>(to);
                return 1;
            }
        }
        Board[from] = BoardInfo[from] = SQ_EMPTY;
        UpdateTobiKiki(undo, from, p, 0);
    }

    Board[to] = static_cast<std::uint8_t>(p);
    BoardInfo[to] = static_cast<std::uint8_t>(MakeKomaCode(o, nariAfter, kind));
    m_Koma[p].m_nPos = static_cast<std::uint8_t>(to);
    m_Koma[p].m_bNari = static_cast<std::uint8_t>(nariAfter);
    SetKomaKiki(undo, p, to, o, kind, nariAfter, 1);
    UpdateTobiKiki(undo, to, p, 1);

    if (kind == KIND_FU) {
        if (from == POS_HAND)
            m_bFu[o][PosCol(to)] = 1;
        else if (sst.m_bAfterNari)
            m_bFu[o][PosCol(to)] = 0;
    }
    if (sst.m_nGetIndex != NO_INDEX && sst.m_nGetKind == KIND_FU && !sst.m_bGetNari)
        m_bFu[o ^ 1][PosCol(to)] = 0;

    m_nTesu++;
    m_nSide ^= 1;
    UpdateHash(sst);
    return 0;
}

void CBoard::UnMove(CBoardUndo& undo, const CSST& sst)
{
    for (int i = 0; i < 2; i++) {
        m_nExchangeValueOld[i] = undo.m_nExchangeValueOld[i];
        m_nExchangeValue[i] = undo.m_nExchangeValue[i];
        m_nExchangeKomaOld[i] = undo.m_nExchangeKomaOld[i];
        m_nExchangeKoma[i] = undo.m_nExchangeKoma[i];
    }
    if (undo.m_bRejected)
        return;
    const bool bCapture = sst.m_nGetIndex != NO_INDEX;
    if (!(bCapture && sst.m_nGetKind == KIND_OU)) {
        m_nTesu--;
        m_nSide ^= 1;
    }
    m_nHash = undo.m_nHash;
    if (sst.m_nStatus != SST_MOVE)
        return;
    m_nKomaToku = undo.m_nKomaToku;
    MochigomaPack = undo.MochigomaPack;
    m_nPhase = undo.m_nPhase;
    m_nProgress = undo.m_nProgress;

    const int p = sst.m_nSrcIndex;
    const int o = sst.m_nSrcOwner;
    const int kind = sst.m_nSrcKind;
    const int from = sst.m_nSrcPos;
    const int to = sst.m_nAfterPos;
    m_Koma[p].Set(kind, o, from, sst.m_bSrcNari);
    Board[to] = BoardInfo[to] = SQ_EMPTY;
    if (bCapture) {
        const int g = sst.m_nGetIndex;
        m_Koma[g].Set(sst.m_nGetKind, o ^ 1, to, sst.m_bGetNari);
        Board[to] = static_cast<std::uint8_t>(g);
        BoardInfo[to] = static_cast<std::uint8_t>(MakeKomaCode(o ^ 1, sst.m_bGetNari, sst.m_nGetKind));
    }
    if (from == POS_HAND) {
        m_nMochigomaList[o][kind][m_nMochigomaNum[o][kind]++] = static_cast<std::uint8_t>(p);
    } else {
        Board[from] = static_cast<std::uint8_t>(p);
        BoardInfo[from] = static_cast<std::uint8_t>(MakeKomaCode(o, sst.m_bSrcNari, kind));
        if (bCapture)
            m_nMochigomaNum[o][sst.m_nGetKind]--;
    }

    undo.Replay(Bytes(*this));
    if (undo.m_bOverflow) {
        // Part of the change log was lost: the pieces are back, so the tables are rebuilt from them.
        InitKiki();
        undo.m_bOverflow = 0;
    }

    if (kind == KIND_FU) {
        if (from == POS_HAND)
            m_bFu[o][PosCol(to)] = 0;
        else if (sst.m_bAfterNari)
            m_bFu[o][PosCol(to)] = 1;
    }
    if (bCapture && sst.m_nGetKind == KIND_FU && !sst.m_bGetNari)
        m_bFu[o ^ 1][PosCol(to)] = 1;
}

void CBoard::InitKiki()
{
    for (int side = 0; side < 2; side++) {
        for (int s = 0; s < BOARD_SIZE; s++) {
            const std::uint8_t v = Board[s] == SQ_WALL ? SQ_WALL : 0;
            m_pKiki[side][s] = v;
            m_pTobiKiki[side][s] = v;
            for (auto& e : m_pKikiKomaList[side][s])
                e = 0;
        }
    }
    // The changes are logged into a scratch record that nobody reads; it is emptied per piece.
    CBoardUndo scratch;
    for (int i = 0; i < m_nKomaNum; i++) {
        for (int s = 0; s < BOARD_SIZE; s++)
            m_pKomaKiki[i][s] = Board[s] == SQ_WALL ? SQ_WALL : 0;
        const CKoma& k = m_Koma[i];
        if (k.m_nPos == POS_HAND)
            continue;
        scratch.ClearLog();
        SetKomaKiki(scratch, i, k.m_nPos, k.m_nOwner, k.m_nKind, k.m_bNari, 1);
    }
}

void CBoard::ReturnGetKoma(const CSST& sst)
{
    // The captured piece must be in a hand, as it is after the move was made.
    const bool bCapture = sst.m_nSrcOwner != 255 && sst.m_nStatus == SST_MOVE && sst.m_nGetIndex < m_nKomaNum;
    const int g = bCapture ? sst.m_nGetIndex : 0;
    const int kind = m_Koma[g].m_nKind & 7;
    const int from = m_Koma[g].m_nOwner & 1;
    const int into = from ^ 1;
    std::uint8_t* list = m_nMochigomaList[from][kind];
    const int n = m_nMochigomaNum[from][kind];
    int at = 0;
    while (at < n && list[at] != g)
        at++;
    if (!bCapture || at == n || m_nMochigomaNum[into][kind] >= MOCHIGOMA_LIST_MAX) {
        OutputLog("ReturnGetKoma() ERR1***\r\n", kColourError, 0);
        OutputLog(GetBODString(0, 0), 0x000000, 0);
        sst.Dump();
        return;
    }
    // Out of the old owner's list (closing the gap), onto the end of the new owner's.
    for (int j = at; j < n - 1; j++)
        list[j] = list[j + 1];
    m_nMochigomaNum[from][kind] = static_cast<std::uint8_t>(n - 1);
    m_nMochigomaList[into][kind][m_nMochigomaNum[into][kind]++] = static_cast<std::uint8_t>(g);
    m_Koma[g].m_nOwner = static_cast<std::uint8_t>(into);
    SetPackKind(*this, kind);
}

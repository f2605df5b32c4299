// Making and unmaking moves. Every derived table of the position is kept current incrementally:
// the attack tables change only along the rays a move touches, and every edit is logged in the undo
// record (an entry per attack entered, removed or changed, a byte entry for the hand lists) so that
// UnMove undoes exactly those edits, newest first, instead of copying the record.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "board/board.h"
#include "shared/info_window.h"

namespace {

constexpr COLORREF kColourError = 0x000080;
// The attacker lists are closed up eight places at a time, byte i of a word being the i-th place.
static_assert(std::endian::native == std::endian::little);

inline std::uint8_t* Bytes(CBoard& b)
{
    return reinterpret_cast<std::uint8_t*>(&b);
}

// The directions of every piece code with its owner, offsets already turned for the second player: the
// single steps (a knight's jumps included) and the slides, each in direction order. A piece's attacks are
// entered or removed steps first; the order does not matter, as no two directions share a square.
struct CRay {
    std::int8_t m_nOffset;
    std::uint8_t m_nDir;
};
struct CCodeRays {
    std::int8_t m_nStep[DIR_NUM];
    std::uint8_t m_nStepNum;
    CRay m_Slide[4];
    std::uint8_t m_nSlideNum;
};
constexpr std::array<CCodeRays, 32> MakeCodeRays()
{
    std::array<CCodeRays, 32> r{};
    for (int code = 0; code < 32; code++) {
        const int sign = code >> 4 ? -1 : 1;
        int nStep = 0;
        int nSlide = 0;
        for (int d = 0; d < DIR_NUM; d++) {
            const int type = g_nMoveType[code & 15][d];
            const auto off = static_cast<std::int8_t>(g_nDirOffset[d] * sign);
            if (type == MOVE_STEP)
                r[code].m_nStep[nStep++] = off;
            else if (type == MOVE_SLIDE)
                r[code].m_Slide[nSlide++] = CRay{off, static_cast<std::uint8_t>(d)};
        }
        r[code].m_nStepNum = static_cast<std::uint8_t>(nStep);
        r[code].m_nSlideNum = static_cast<std::uint8_t>(nSlide);
    }
    return r;
}
constexpr std::array<CCodeRays, 32> g_CodeRays = MakeCodeRays();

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

// The full piece code (owner, promotion, kind) of a move record's fields.
inline int PieceCode(int owner, int nari, int kind)
{
    return owner << 4 | ((nari << 3 | kind) & 15);
}

inline bool IsSlideEntry(int entry)
{
    return entry >= KIKI_SLIDE && entry < KIKI_XRAY;
}

// Undo-log entries of the attack-table edits. The two top bits give the kind (0 is a byte entry,
// CBoardUndo::Entry, or the marker). The others hold the side-and-square index o * BOARD_SIZE + s of
// m_pKiki, m_pTobiKiki and the attacker list (bits 0-15), the piece-and-square index p * BOARD_SIZE + s
// of m_pKomaKiki (16-31), the piece p (32-39) and what the inverse edit needs: the byte it overwrote
// (aux, 48-55), for a removal p's place in the attacker list (56-60), and a flag (61). Replayed newest
// first, each inverse meets the tables exactly as its edit left them.
//   OP_ADD     an entry of p entered and p put at the end of the list; aux: the list byte it overwrote
//   OP_REMOVE  the entry aux of p removed and p taken out of the list from place (OP_NO_PLACE: not found)
//   OP_SET     p's entry aux replaced; flag: the slide count went up with it
constexpr std::uint64_t OP_ADD = std::uint64_t{1} << 62;
constexpr std::uint64_t OP_REMOVE = std::uint64_t{2} << 62;
constexpr std::uint64_t OP_SET = std::uint64_t{3} << 62;
constexpr int OP_NO_PLACE = 31;

constexpr std::uint64_t MakeOp(std::uint64_t kind, int o, int s, int p, int aux, int place = 0, bool flag = false)
{
    return kind | static_cast<std::uint64_t>(o * BOARD_SIZE + s) | static_cast<std::uint64_t>(p * BOARD_SIZE + s) << 16 |
           static_cast<std::uint64_t>(p) << 32 | static_cast<std::uint64_t>(aux) << 48 |
           static_cast<std::uint64_t>(place) << 56 | static_cast<std::uint64_t>(flag) << 61;
}
static_assert(KOMA_MAX * BOARD_SIZE <= 65536 && KIKI_LIST_MAX < OP_NO_PLACE);
// MakeOp without the kind and the square: the square s then adds s * kOpSquare (neither index carries
// over into the next field, as both stay below 65536).
constexpr std::uint64_t kOpSquare = 0x10001;
constexpr std::uint64_t PieceOp(int o, int p)
{
    return MakeOp(0, o, 0, p, 0);
}
static_assert((PieceOp(1, KOMA_MAX - 1) + (BOARD_SIZE - 1) * kOpSquare) ==
              MakeOp(0, 1, BOARD_SIZE - 1, KOMA_MAX - 1, 0));

// Where the attack tables start in the record.
constexpr std::size_t kKikiAt = offsetof(CBoard, m_pKiki);
constexpr std::size_t kTobiAt = offsetof(CBoard, m_pTobiKiki);
constexpr std::size_t kKomaKikiAt = offsetof(CBoard, m_pKomaKiki);
constexpr std::size_t kListAt = offsetof(CBoard, m_pKikiKomaList);

// The low n bytes of a word set (n from 0 to 8): the places of an attacker list that move one place.
inline constexpr std::uint64_t kLowBytes[9] = {
    0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF, ~std::uint64_t{0},
};

// The first n places of an attacker list as bits (n from 0 to 16).
inline constexpr std::uint32_t kPlaceMask[17] = {
    0x0, 0x1, 0x3, 0x7, 0xF, 0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF,
};

// The places holding p among the first nLimit of an attacker list, as bits.
inline std::uint32_t ListPlaces(const std::uint8_t* pList, int p, int nLimit)
{
#if defined(__SSE2__)
    if (nLimit <= 16) [[likely]] {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pList));
        const auto found =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(head, _mm_set1_epi8(static_cast<char>(p)))));
        return found & ((1u << nLimit) - 1);
    }
#endif
    std::uint32_t found = 0;
    for (int i = nLimit - 1; i >= 0; i--)
        found = found << 1 | (pList[i] == p);
    return found;
}

// Undoes the logged changes of the newest move, newest first, down to and including its marker.
void ReplayLog(CBoard& b, CBoardUndo& undo)
{
    if (undo.m_nTop <= 0)
        return;
    std::uint8_t* const pRecord = Bytes(b);
    const std::uint64_t* pLog = undo.m_nLog + undo.m_nTop;
    for (;;) {
        const std::uint64_t e = *--pLog;
        const unsigned kind = static_cast<unsigned>(e >> 62);
        const int aux = static_cast<std::uint8_t>(e >> 48);
        if (kind == 0) {
            if (e == 0)
                break;
            pRecord[static_cast<std::uint16_t>(e)] = static_cast<std::uint8_t>(aux);
            continue;
        }
        const unsigned os = static_cast<std::uint16_t>(e);
        std::uint8_t& kiki = pRecord[kKikiAt + os];
        std::uint8_t& tobi = pRecord[kTobiAt + os];
        std::uint8_t& kk = pRecord[kKomaKikiAt + static_cast<std::uint16_t>(e >> 16)];
        if (kind == OP_ADD >> 62) {
            const unsigned n = kiki;
            kiki = static_cast<std::uint8_t>(n - 1);
            tobi = static_cast<std::uint8_t>(tobi - IsSlideEntry(kk));
            kk = 0;
            if (n - 1 < KIKI_LIST_MAX)
                pRecord[kListAt + os * KIKI_LIST_MAX + n - 1] = static_cast<std::uint8_t>(aux);
        } else if (kind == OP_REMOVE >> 62) {
            const int nNew = kiki;
            kiki = static_cast<std::uint8_t>(nNew + 1);
            tobi = static_cast<std::uint8_t>(tobi + IsSlideEntry(aux));
            kk = static_cast<std::uint8_t>(aux);
            const int i = e >> 56 & 0x1F;
            if (i == OP_NO_PLACE)
                continue;
            // Back into its place: the entries from there on move up one place.
            std::uint8_t* list = pRecord + kListAt + os * KIKI_LIST_MAX;
            const int p = static_cast<std::uint8_t>(e >> 32);
            const int nMove = (nNew < KIKI_LIST_MAX - 1 ? nNew : KIKI_LIST_MAX - 1) - i;
            if (nMove < 8) [[likely]] {
                std::uint64_t cur;
                std::memcpy(&cur, list + i, sizeof cur);
                const std::uint64_t mask = kLowBytes[nMove + 1];
                cur = ((cur << 8 | static_cast<std::uint64_t>(p)) & mask) | (cur & ~mask);
                std::memcpy(list + i, &cur, sizeof cur);
            } else {
                for (int j = i + nMove; j > i; j--)
                    list[j] = list[j - 1];
                list[i] = static_cast<std::uint8_t>(p);
            }
        } else {
            kk = static_cast<std::uint8_t>(aux);
            tobi = static_cast<std::uint8_t>(tobi - (e >> 61 & 1));
        }
    }
    undo.m_nTop = pLog == undo.m_nLog ? 1 : static_cast<std::int32_t>(pLog - undo.m_nLog);
}

// The diagnostic of an attacker missing from its list; marks the record as faulty.
[[gnu::noinline, gnu::cold]] void ReportMissingAttacker(CBoard& b, int nIndex, const std::uint8_t* pList, int nNewCount)
{
    int nLimit = nNewCount + 1;
    if (nLimit > KIKI_LIST_MAX)
        nLimit = KIKI_LIST_MAX;
    char buf[128];
    std::snprintf(buf, sizeof buf, "DeleteKikiList(): 利きが登録されていません  ki:%d KikiNum:%d\r\n", nIndex, nNewCount + 1);
    OutputLog(buf, kColourError, 0);
    if (nIndex >= 0 && nIndex < KOMA_MAX)
        OutputLog("駒:" + b.m_Koma[nIndex].GetString() + "\r\n", 0x000000, 0);
    OutputLog(b.GetBODString(0, 0), 0x000000, 0);
    std::string text = "利き駒:";
    for (int i = 0; i < nLimit; i++) {
        const int k = pList[i];
        std::snprintf(buf, sizeof buf, "%s(%d) ", k < KOMA_MAX ? b.m_Koma[k].GetString().c_str() : "", k);
        text += buf;
    }
    OutputLog(text + "\r\n" + std::string(52, '-') + "\r\n\r\n", 0x000000, 0);
    b.m_bKikiError = 1;
}

// The attack-table edits of one move. With kLog every edit is first logged into the undo record (an
// OP_ entry per attack entered, removed or changed, a byte entry for anything else); without it (the
// full rebuild) the tables are only written.
// The three edits a move is made of (a piece's attacks removed, a piece's attacks entered, the rays
// through a square redone) each work on a local copy of the editor, so the log position stays in a
// register while the byte writes into the record go on; the copy hands the position back at the end.
template <bool kLog>
class CKikiEditor {
public:
    CKikiEditor(CBoard& b, CBoardUndo* pUndo) : m_b(b)
    {
        if constexpr (kLog) {
            m_pLog = pUndo->m_nLog + pUndo->m_nTop;
            m_pEnd = pUndo->m_nLog + UNDO_LOG_MAX;
        }
    }
    // Hands the log position back to the record.
    void Finish(CBoardUndo& undo)
    {
        if constexpr (kLog) {
            undo.m_nTop = static_cast<std::int32_t>(m_pLog - undo.m_nLog);
            if (m_bOverflow)
                undo.m_bOverflow = 1;
        }
    }

    // Enters (or removes) every attack of piece p with the given code standing on pos.
    [[gnu::noinline]] void AddPiece(int p, int pos, int code)
    {
        CKikiEditor local(*this);
        if (local.HasRoomForPiece()) [[likely]]
            local.template PieceBody<true, false>(p, pos, code);
        else
            local.template PieceBody<true, true>(p, pos, code);
        TakeBack(local);
    }
    [[gnu::noinline]] void RemovePiece(int p, int pos, int code)
    {
        CKikiEditor local(*this);
        if (local.HasRoomForPiece()) [[likely]]
            local.template PieceBody<false, false>(p, pos, code);
        else
            local.template PieceBody<false, true>(p, pos, code);
        TakeBack(local);
    }
    // The slides and x-rays through pos after a piece arrived there or left it; nothing to do without
    // a slide through the square.
    void UpdateThrough(int pos, bool bArrive)
    {
        if (m_b.m_pTobiKiki[0][pos] != 0 || m_b.m_pTobiKiki[1][pos] != 0)
            UpdateSlidesThrough(pos, bArrive);
    }
    [[gnu::noinline]] void UpdateSlidesThrough(int pos, bool bArrive)
    {
        CKikiEditor local(*this);
        local.UpdateThroughBody(pos, bArrive);
        TakeBack(local);
    }

    [[gnu::always_inline]] void Write(std::uint8_t& ref, int value)
    {
        if constexpr (kLog) {
            if (m_pLog != m_pEnd) [[likely]]
                *m_pLog++ = CBoardUndo::Entry(static_cast<std::uint32_t>(&ref - Bytes(m_b)), ref);
            else
                m_bOverflow = true;
        }
        ref = static_cast<std::uint8_t>(value);
    }

private:
    CKikiEditor(const CKikiEditor&) = default;
    void TakeBack(const CKikiEditor& local)
    {
        m_pLog = local.m_pLog;
        m_bOverflow = local.m_bOverflow;
    }

    // The edits of one piece's attacks make at most one entry per square of the board: with that much
    // room left in the log, they need not test each for the log's end (kCheck false).
    bool HasRoomForPiece() const
    {
        if constexpr (kLog)
            return m_pEnd - m_pLog >= 81;
        return true;
    }

    template <bool kCheck = true>
    [[gnu::always_inline]] void Log(std::uint64_t entry)
    {
        if constexpr (kLog) {
            if (!kCheck || m_pLog != m_pEnd) [[likely]]
                *m_pLog++ = entry;
            else
                m_bOverflow = true;
        }
    }

    // Enters one attack of piece p (owner o) on square s; the square had no entry of p.
    template <bool kCheck = true>
    [[gnu::always_inline]] void AddEntry(int o, int s, int p, int entry, std::uint64_t pieceOp)
    {
        std::uint8_t& kiki = m_b.m_pKiki[o][s];
        std::uint8_t* list = m_b.m_pKikiKomaList[o][s];
        const int n = kiki + 1;
        const std::uint64_t aux = n <= KIKI_LIST_MAX ? list[n - 1] : 0;
        Log<kCheck>(OP_ADD | (pieceOp + static_cast<std::uint64_t>(s) * kOpSquare) | aux << 48);
        kiki = static_cast<std::uint8_t>(n);
        if (IsSlideEntry(entry))
            m_b.m_pTobiKiki[o][s]++;
        m_b.m_pKomaKiki[p][s] = static_cast<std::uint8_t>(entry);
        if (n <= KIKI_LIST_MAX)
            list[n - 1] = static_cast<std::uint8_t>(p);
        else
            m_b.m_bKikiError = 1;
    }

    // Removes the attack of piece p (owner o) on square s, whatever kind of entry it is, and takes p
    // out of the attacker list: the entries after it move down one place, the last place keeps its
    // old value.
    template <bool kCheck = true>
    [[gnu::always_inline]] void RemoveEntry(int o, int s, int p, std::uint64_t pieceOp)
    {
        std::uint8_t& kiki = m_b.m_pKiki[o][s];
        std::uint8_t* list = m_b.m_pKikiKomaList[o][s];
        const int entry = m_b.m_pKomaKiki[p][s];
        // Up to 16 attackers (nearly always) the list's head is searched at once.
        const int nCount = kiki;
        int nLimit;
        std::uint32_t found;
#if defined(__SSE2__)
        if (nCount <= 16) [[likely]] {
            nLimit = nCount;
            const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list));
            found = static_cast<std::uint32_t>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(head, _mm_set1_epi8(static_cast<char>(p))))) &
                    kPlaceMask[nCount];
        } else
#endif
        {
            nLimit = nCount < KIKI_LIST_MAX ? nCount : KIKI_LIST_MAX;
            found = ListPlaces(list, p, nLimit);
        }
        const std::uint64_t op = OP_REMOVE | (pieceOp + static_cast<std::uint64_t>(s) * kOpSquare) |
                                 static_cast<std::uint64_t>(entry) << 48;
        if (found == 0) [[unlikely]] {
            Log<kCheck>(op | static_cast<std::uint64_t>(OP_NO_PLACE) << 56);
            m_b.m_pTobiKiki[o][s] -= IsSlideEntry(entry);
            const int nNewCount = kiki - 1;
            kiki--;
            m_b.m_pKomaKiki[p][s] = 0;
            ReportMissingAttacker(m_b, p, list, nNewCount);
            return;
        }
        const int i = std::countr_zero(found);
        Log<kCheck>(op | static_cast<std::uint64_t>(i) << 56);
        m_b.m_pTobiKiki[o][s] -= IsSlideEntry(entry);
        kiki--;
        m_b.m_pKomaKiki[p][s] = 0;
        const int nMove = nLimit - 1 - i;
        if (nMove <= 8) [[likely]] {
            std::uint64_t cur;
            std::uint64_t next;
            std::memcpy(&cur, list + i, sizeof cur);
            std::memcpy(&next, list + i + 1, sizeof next);
            const std::uint64_t mask = kLowBytes[nMove];
            cur = (next & mask) | (cur & ~mask);
            std::memcpy(list + i, &cur, sizeof cur);
            return;
        }
        for (int j = i; j < nLimit - 1; j++)
            list[j] = list[j + 1];
    }

    // Turns the entry of p (owner o) on square s into newEntry; bTobi when that adds a slide.
    [[gnu::always_inline]] void SetEntry(int o, int s, int p, int newEntry, bool bTobi)
    {
        std::uint8_t& kk = m_b.m_pKomaKiki[p][s];
        Log(MakeOp(OP_SET, o, s, p, kk, 0, bTobi));
        if (bTobi)
            m_b.m_pTobiKiki[o][s]++;
        kk = static_cast<std::uint8_t>(newEntry);
    }

    // Removes p's entries from s on along the ray until a square without an entry or a wall.
    template <bool kCheck = true>
    [[gnu::always_inline]] void RemoveRay(int o, int s, int p, int off)
    {
        const std::uint64_t pieceOp = PieceOp(o, p);
        for (; m_b.Board[s] != SQ_WALL && m_b.m_pKomaKiki[p][s] != 0; s += off)
            RemoveEntry<kCheck>(o, s, p, pieceOp);
    }

    // The nearest occupied square from s going back along -off (a wall or a piece).
    [[gnu::always_inline]] int NearestBehind(int s, int off) const
    {
        s -= off;
        while (m_b.Board[s] == SQ_EMPTY)
            s -= off;
        return s;
    }

    // Enters (kAdd) or removes every attack of piece p with the given code standing on pos.
    template <bool kAdd, bool kCheck>
    [[gnu::always_inline]] void PieceBody(int p, int pos, int code)
    {
        const int owner = code >> 4;
        const CCodeRays& rays = g_CodeRays[code];
        const std::uint64_t pieceOp = PieceOp(owner, p);
        for (int k = 0; k < rays.m_nStepNum; k++) {
            const int s = pos + rays.m_nStep[k];
            if (m_b.Board[s] == SQ_WALL)
                continue;
            if constexpr (kAdd)
                AddEntry<kCheck>(owner, s, p, KIKI_STEP, pieceOp);
            else
                RemoveEntry<kCheck>(owner, s, p, pieceOp);
        }
        for (int k = 0; k < rays.m_nSlideNum; k++) {
            const CRay ray = rays.m_Slide[k];
            const int off = ray.m_nOffset;
            for (int s = pos + off; m_b.Board[s] != SQ_WALL; s += off) {
                if constexpr (kAdd)
                    AddEntry<kCheck>(owner, s, p, KIKI_SLIDE + ray.m_nDir, pieceOp);
                else
                    RemoveEntry<kCheck>(owner, s, p, pieceOp);
                if (m_b.Board[s] == SQ_EMPTY)
                    continue;
                if constexpr (!kAdd)
                    RemoveRay<kCheck>(owner, s + off, p, off);
                else if ((m_b.BoardInfo[s] >> 4) == owner)
                    AddXRay<kCheck>(s, p, owner, ray.m_nDir, off);
                break;
            }
        }
    }

    // The x-ray of slider p (owner o) along direction d through its own piece on blockerPos and on
    // through further own pieces that move the same way.
    template <bool kCheck = true>
    [[gnu::always_inline]] void AddXRay(int blockerPos, int p, int o, int d, int off)
    {
        const std::uint64_t pieceOp = PieceOp(o, p);
        int b = blockerPos;
        for (;;) {
            const int code = m_b.BoardInfo[b] & 15;
            if ((code & 7) == KIND_OU || code == KIND_KEI)
                return;
            const int type = g_nMoveType[code][d];
            if (type == MOVE_NONE)
                return;
            int s = b + off;
            for (;; s += off) {
                if (m_b.Board[s] == SQ_WALL)
                    return;
                if (m_b.m_pKomaKiki[p][s] == 0)
                    AddEntry<kCheck>(o, s, p, KIKI_XRAY + d, pieceOp);
                if (type == MOVE_STEP)
                    return;
                if (m_b.Board[s] != SQ_EMPTY)
                    break;
            }
            if ((m_b.BoardInfo[s] >> 4) != o)
                return;
            b = s;
        }
    }

    [[gnu::always_inline]] void UpdateThroughBody(int pos, bool bArrive)
    {
        // The sliders through the square, cheapest first.
        int ids[2 * KIKI_LIST_MAX];
        int keys[2 * KIKI_LIST_MAX];
        int nIds = 0;
        for (int side = 0; side < 2; side++) {
            int n = m_b.m_pKiki[side][pos];
            if (n > KIKI_LIST_MAX)
                n = KIKI_LIST_MAX;
            const std::uint8_t* list = m_b.m_pKikiKomaList[side][pos];
            for (int i = 0; i < n; i++) {
                // Written for every attacker, kept (counted) only for a slide or an x-ray.
                const int p = list[i];
                ids[nIds] = p;
                keys[nIds] = g_nKomaValue[(m_b.m_Koma[p].m_bNari << 3 | m_b.m_Koma[p].m_nKind) & 15];
                nIds += m_b.m_pKomaKiki[p][pos] > KIKI_STEP;
            }
        }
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
            const int entry = m_b.m_pKomaKiki[p][pos];
            const bool bXRay = entry >= KIKI_XRAY;
            const int d = bXRay ? entry - KIKI_XRAY : entry - KIKI_SLIDE;
            const int o = m_b.m_Koma[p].m_nOwner;
            const int off = o ? -g_nDirOffset[d] : g_nDirOffset[d];
            if (bArrive) {
                // The arriving piece blocks the ray: what lay beyond is cut, and an own piece may carry an x-ray.
                if (m_b.Board[pos + off] != SQ_WALL && m_b.m_pKomaKiki[p][pos + off] != 0)
                    RemoveRay(o, pos + off, p, off);
                if ((m_b.BoardInfo[pos] >> 4) != o)
                    continue;
                if (!bXRay || g_nMoveType[m_b.BoardInfo[NearestBehind(pos, off)] & 15][d] == MOVE_SLIDE)
                    AddXRay(pos, p, o, d, off);
                continue;
            }
            if (bXRay) {
                AddXRay(NearestBehind(pos, off), p, o, d, off);
                continue;
            }
            // A slide through the vacated square now runs on to the next piece.
            for (int s = pos + off; m_b.Board[s] != SQ_WALL; s += off) {
                const int old = m_b.m_pKomaKiki[p][s];
                if (old == 0)
                    AddEntry(o, s, p, KIKI_SLIDE + d, PieceOp(o, p));
                else
                    SetEntry(o, s, p, KIKI_SLIDE + d, old >= KIKI_XRAY);
                if (m_b.Board[s] == SQ_EMPTY)
                    continue;
                if ((m_b.BoardInfo[s] >> 4) == o)
                    AddXRay(s, p, o, d, off);
                break;
            }
        }
    }

    CBoard& m_b;
    std::uint64_t* m_pLog = nullptr;
    std::uint64_t* m_pEnd = nullptr;
    bool m_bOverflow = false;
};

}  // namespace

// The four exchange caches lie together, in the same order, in the position and in the undo record: one
// copy saves or restores them all.
constexpr std::size_t kExchangeCacheBytes = 12;
constexpr std::size_t kBoardExchangeAt = offsetof(CBoard, m_nExchangeValueOld);
constexpr std::size_t kUndoExchangeAt = offsetof(CBoardUndo, m_nExchangeValueOld);
static_assert(offsetof(CBoard, m_nExchangeKoma) + sizeof(CBoard::m_nExchangeKoma) - offsetof(CBoard, m_nExchangeValueOld) ==
              kExchangeCacheBytes);
static_assert(offsetof(CBoardUndo, m_nExchangeKoma) + sizeof(CBoardUndo::m_nExchangeKoma) -
                  offsetof(CBoardUndo, m_nExchangeValueOld) ==
              kExchangeCacheBytes);
static_assert(offsetof(CBoard, m_nExchangeValue) - offsetof(CBoard, m_nExchangeValueOld) ==
                  offsetof(CBoardUndo, m_nExchangeValue) - offsetof(CBoardUndo, m_nExchangeValueOld) &&
              offsetof(CBoard, m_nExchangeKomaOld) - offsetof(CBoard, m_nExchangeValueOld) ==
                  offsetof(CBoardUndo, m_nExchangeKomaOld) - offsetof(CBoardUndo, m_nExchangeValueOld) &&
              offsetof(CBoard, m_nExchangeKoma) - offsetof(CBoard, m_nExchangeValueOld) ==
                  offsetof(CBoardUndo, m_nExchangeKoma) - offsetof(CBoardUndo, m_nExchangeValueOld));

void CBoard::SaveUndo(CBoardUndo& undo) const
{
    undo.m_nHash = m_nHash;
    undo.m_nKomaToku = m_nKomaToku;
    undo.MochigomaPack = MochigomaPack;
    undo.m_nPhase = m_nPhase;
    undo.m_nProgress = m_nProgress;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&undo) + kUndoExchangeAt,
                reinterpret_cast<const std::uint8_t*>(this) + kBoardExchangeAt, kExchangeCacheBytes);
    undo.ClearLog();
    undo.m_bRejected = 0;
}

namespace {

// The material balance after the move, from the hand counts before it.
[[gnu::always_inline]] inline void UpdateKomaTokuOf(CBoard& b, const CSST& sst)
{
    const int o = sst.m_nSrcOwner & 1;
    int delta = 0;
    if (sst.m_nGetIndex != NO_INDEX) {
        const int kind = sst.m_nGetKind & 7;
        const int n = b.m_nMochigomaNum[o][kind];
        delta += g_nKomaValue[sst.m_bGetNari << 3 | kind] + g_nMochiValue[kind][n + 1] - g_nMochiValue[kind][n];
    }
    const int kind = sst.m_nSrcKind & 7;
    if (sst.m_nSrcPos == POS_HAND) {
        const int n = b.m_nMochigomaNum[o][kind];
        delta += g_nKomaValue[kind] + g_nMochiValue[kind][n - 1] - g_nMochiValue[kind][n];
    }
    if (sst.m_bAfterNari)
        delta += g_nKomaValue[8 | kind] - g_nKomaValue[kind];
    b.m_nKomaToku = static_cast<std::int16_t>(o == 0 ? b.m_nKomaToku + delta : b.m_nKomaToku - delta);
}

// The hash after a move other than a pass or another special move.
[[gnu::always_inline]] inline void UpdateMoveHash(CBoard& b, const CSST& sst)
{
    const int o = sst.m_nSrcOwner & 1;
    const int kind = sst.m_nSrcKind & 7;
    const int nariAfter = sst.m_bSrcNari | sst.m_bAfterNari;
    std::uint64_t h = b.m_nHash ^ g_HashKey[MakeKomaCode(o, nariAfter, kind)][sst.m_nAfterPos];
    if (sst.m_nSrcPos != POS_HAND)
        h ^= g_HashKey[MakeKomaCode(o, sst.m_bSrcNari, kind)][sst.m_nSrcPos];
    if (sst.m_nGetIndex != NO_INDEX)
        h ^= g_HashKey[MakeKomaCode(o ^ 1, sst.m_bGetNari, sst.m_nGetKind & 7)][sst.m_nAfterPos];
    b.m_nHash = ~h;
}

}  // namespace

void CBoard::UpdateKomaToku(const CSST& sst)
{
    UpdateKomaTokuOf(*this, sst);
}

void CBoard::UpdateHash(const CSST& sst)
{
    if (sst.m_nStatus != SST_MOVE) {
        m_nHash = ~m_nHash;
        return;
    }
    UpdateMoveHash(*this, sst);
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
    UpdateKomaTokuOf(*this, sst);

    const int p = sst.m_nSrcIndex;
    const int o = sst.m_nSrcOwner;
    const int kind = sst.m_nSrcKind;
    const int from = sst.m_nSrcPos;
    const int to = sst.m_nAfterPos;
    const int nariAfter = sst.m_bSrcNari | sst.m_bAfterNari;
    CKikiEditor<true> edit(*this, &undo);

    if (from == POS_HAND) {
        // The drop takes the last entry of the hand list; a record naming another piece of the hand
        // has that piece swapped to the end first, so the list stays exact.
        std::uint8_t* list = m_nMochigomaList[o][kind];
        const int n = m_nMochigomaNum[o][kind];
        if (list[n - 1] != p) {
            for (int i = 0; i < n - 1; i++) {
                if (list[i] == p) {
                    edit.Write(list[i], list[n - 1]);
                    edit.Write(list[n - 1], p);
                    break;
                }
            }
        }
        m_nMochigomaNum[o][kind]--;
        if (o == 0)
            SetPackKind(*this, kind);
    } else {
        edit.RemovePiece(p, from, PieceCode(o, sst.m_bSrcNari, kind));
        if (sst.m_nGetIndex != NO_INDEX) {
            const int g = sst.m_nGetIndex;
            const int gKind = sst.m_nGetKind;
            edit.RemovePiece(g, to, PieceCode(o ^ 1, sst.m_bGetNari, gKind));
            m_Koma[g].m_nOwner = static_cast<std::uint8_t>(o);
            m_Koma[g].m_nPos = POS_HAND;
            m_Koma[g].m_bNari = 0;
            edit.Write(m_nMochigomaList[o][gKind][m_nMochigomaNum[o][gKind]], g);
            m_nMochigomaNum[o][gKind]++;
            if (o == 0)
                SetPackKind(*this, gKind);
            if (gKind == KIND_OU) {
                // The line ends here: the record is only good for UnMove.
                Board[from] = BoardInfo[from] = SQ_EMPTY;
                Board[to] = static_cast<std::uint8_t>(p);
                BoardInfo[to] = static_cast<std::uint8_t>(MakeKomaCode(o, sst.m_bSrcNari, kind));
                m_Koma[p].m_nPos = static_cast<std::uint8_t>(to);
                edit.Finish(undo);
                return 1;
            }
        }
        Board[from] = BoardInfo[from] = SQ_EMPTY;
        edit.UpdateThrough(from, false);
    }

    Board[to] = static_cast<std::uint8_t>(p);
    BoardInfo[to] = static_cast<std::uint8_t>(MakeKomaCode(o, nariAfter, kind));
    m_Koma[p].m_nPos = static_cast<std::uint8_t>(to);
    m_Koma[p].m_bNari = static_cast<std::uint8_t>(nariAfter);
    edit.AddPiece(p, to, PieceCode(o, nariAfter, kind));
    edit.UpdateThrough(to, true);
    edit.Finish(undo);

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
    UpdateMoveHash(*this, sst);
    return 0;
}

void CBoard::UnMove(CBoardUndo& undo, const CSST& sst)
{
    std::memcpy(Bytes(*this) + kBoardExchangeAt, reinterpret_cast<const std::uint8_t*>(&undo) + kUndoExchangeAt,
                kExchangeCacheBytes);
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

    if (kind == KIND_FU) {
        if (from == POS_HAND)
            m_bFu[o][PosCol(to)] = 0;
        else if (sst.m_bAfterNari)
            m_bFu[o][PosCol(to)] = 1;
    }
    if (bCapture && sst.m_nGetKind == KIND_FU && !sst.m_bGetNari)
        m_bFu[o ^ 1][PosCol(to)] = 1;

    // The attack tables last: the replay then needs nothing else of the move.
    ReplayLog(*this, undo);
    if (undo.m_bOverflow) {
        // Part of the change log was lost: the pieces are back, so the tables are rebuilt from them.
        InitKiki();
        undo.m_bOverflow = 0;
    }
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
    CKikiEditor<false> edit(*this, nullptr);
    for (int i = 0; i < m_nKomaNum; i++) {
        for (int s = 0; s < BOARD_SIZE; s++)
            m_pKomaKiki[i][s] = Board[s] == SQ_WALL ? SQ_WALL : 0;
        const CKoma& k = m_Koma[i];
        if (k.m_nPos == POS_HAND)
            continue;
        edit.AddPiece(i, k.m_nPos, PieceCode(k.m_nOwner, k.m_bNari, k.m_nKind));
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

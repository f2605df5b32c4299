/*
 * Stores moves as 4-byte cells and rebuilds them against a board, and keeps a pool of such cells
 * where move lists are appended, rewritten in place and read back. Pack and Init fill the kind,
 * from-square, to-square and flag bits. Get turns a cell back into a CSST only while that move is
 * still playable for the board's side to move, and it logs the mismatch when asked.
 * CCacheSST::Init must run before any list call, and it leaves m_nLock released. AddList hands out
 * a start and a length, which SetList and GetList take back, each under that one spin lock.
 */
#include "search/cache_sst.h"

#include "search/cache.h"

#include <cstdio>
#include <new>
#include <string>

#include "shared/info_window.h"
#include "shared/utility.h"

namespace {

constexpr COLORREF kError = 0x000080;
// The floor of Init's halving, 1 << 20 = 1048576 bytes, unless the request itself is smaller.
constexpr std::uint32_t kLeastPoolBytes = 1u << 20;

// The last rank (or two for a knight) a piece of the side may not stay on unpromoted.
bool MustPromote(int kind, int side, int to)
{
    // fromFar counts rows from the side's last rank: side 1 on row 7 gives 8 - 7 = 1, so a knight
    // there must promote and a lance need not.
    const int row = PosRow(to);
    const int fromFar = side == 0 ? row : 8 - row;  // 0 = the side's last rank
    if (kind == KIND_KEI)
        return fromFar <= 1;
    // Every other kind, promoted or not, may stay unpromoted anywhere.
    return (kind == KIND_KYO || kind == KIND_FU) && fromFar == 0;
}

// Logs the head, the reason, the board as BOD under the even set-up and the detail, closed by a
// separator line.
void LogMoveFailure(const std::string& head, const char* reason, const CBoard& board, const std::string& detail)
{
    OutputLog(head + reason + board.GetBODString(TEAI_HIRATE, 0) + detail +
                  "----------------------------------------------------------\r\n\r\n",
              0x000000, 0);
}

const char* const kHeadInvalid = "  ＊＊＊　CCacheSSTCell::無効な指し手が登録されていた　＊＊＊\r\n";
const char* const kHeadCollision =
    "\r\n----------------------------------------------------------\r\n"
    "  ＊＊＊　CCacheSSTCell::無効な指し手が登録されていた　<<<ハッシュが偶然合ってしまった？>>>＊＊＊\r\n";

std::string AfterLine(int to, int nari, const char* pNariName)
{
    char line[96];
    // The to-square's column and row and the promotion flag under the given label.
    std::snprintf(line, sizeof(line), "  AfterX:%d AfterY:%d %s:%d\r\n", PosCol(to), PosRow(to), pNariName, nari);
    return line;
}

}  // namespace

// ---- CCacheSSTCell

void CCacheSSTCell::Pack(const CSST* pSST)
{
    // A null move leaves an all-no-move cell, which Get later answers with 0.
    if (pSST == nullptr) {
        OutputLog("CCacheSSTCell::Init() pSST : NULL\r\n", kError, 0);
        m_nKind = NO_MOVE;
        m_nFrom = 0;
        m_nTo = 0;
        m_nFlags = 0;
        return;
    }
    // An owner of 255 marks an empty move, and the kind byte becomes NO_MOVE for it.
    m_nKind = pSST->m_nSrcOwner == 255 ? NO_MOVE : pSST->m_nSrcKind;
    m_nFrom = pSST->m_nSrcPos;
    // A pass stores to-square 254 so that Get can recognise it before any board check.
    m_nTo = pSST->m_nStatus == SST_PASS ? PASS_TO : pSST->m_nAfterPos;
    // Bit 0 is the after-promotion and bit 1 the source promotion: an unpromoted piece promoting
    // gives 1. The depth bits stay zero here.
    m_nFlags = static_cast<std::uint8_t>(pSST->m_bAfterNari | pSST->m_bSrcNari << 1);
}

void CCacheSSTCell::Init(CCacheSSTCell* pCell, const CSST* pSST, int nDepth)
{
    pCell->Pack(pSST);
    if (pSST == nullptr)
        return;
    if (nDepth >= 64) {
        char line[96];
        std::snprintf(line, sizeof(line), "CCacheSSTCell::Init() nDepth >= 64 nDepth:%d\r\n", nDepth);
        OutputLog(line, kError, 0);
        nDepth = DEPTH_MAX;
    }
    if (nDepth < 0)
        nDepth = 0;
    // The depth sits in bits 2-7. For example depth 5 with flags 1 gives 1 | 20 = 21, and a depth
    // of 70 is capped to 63, giving 252.
    pCell->m_nFlags = static_cast<std::uint8_t>(pCell->m_nFlags | nDepth << 2);
}

int CCacheSSTCell::Get(const CCacheSSTCell* pCell, CSST& sst, CBoard& board, int bLog)
{
    // The cell stores no owner, so the move is always taken as one of the side to move on this
    // board.
    const int side = board.m_nSide;
    if (pCell->m_nKind == NO_MOVE)
        return 0;
    // NO_INDEX stays as the capture index unless the target square holds an enemy piece.
    sst.Clear();
    sst.m_nGetIndex = NO_INDEX;
    if (pCell->m_nTo == PASS_TO) {
        sst.m_nStatus = SST_PASS;
        sst.m_nSrcOwner = static_cast<std::uint8_t>(side);
        sst.m_nSrcPos = 255;
        sst.m_nAfterPos = PASS_TO;
        return 1;
    }
    const int kind = pCell->m_nKind;
    const int from = pCell->m_nFrom;
    const int to = pCell->m_nTo;
    const int afterNari = pCell->m_nFlags & 1;
    const int srcNari = pCell->m_nFlags >> 1 & 1;
    // A cell of another position may name anything; nothing outside the board is read.
    if (kind >= KIND_NUM || !IsBoardSquare(to) || (from != 255 && !IsBoardSquare(from)))
        return 0;

    int nIndex;
    // A from-square of 255 is a drop. The target must be empty, and a pawn may not go to a column
    // where the side already has an unpromoted pawn.
    if (from == 255) {
        const char* pReason = nullptr;
        if (board.Board[to] != SQ_EMPTY)
            pReason = "  打つ場所に駒がある\r\n";
        else if (kind == KIND_FU && board.m_bFu[side][PosCol(to)])
            pReason = "  ２歩\r\n";
        if (pReason != nullptr) {
            if (bLog)
                LogMoveFailure(kHeadInvalid, pReason, board,
                               AfterLine(to, afterNari, "Nari") + "  SrcKoma Kind:" + std::to_string(kind) + " 持ち駒\r\n");
            return 0;
        }
        const int n = board.m_nMochigomaNum[side][kind];
        if (n == 0) {
            if (bLog)
                LogMoveFailure(kHeadCollision,
                               "  持ち駒が見つからなかった(詰め将棋モードで局面のみ一致（持駒は考慮しない）の場合は有り得る)\r\n",
                               board,
                               AfterLine(to, afterNari, "Nari") + "  SrcKoma Kind:" + std::to_string(kind) + " 持ち駒\r\n");
            return 0;
        }
        // The last entry of the hand list for the kind is used. An empty hand refuses the move.
        nIndex = board.m_nMochigomaList[side][kind][n - 1];
    } else {
        nIndex = board.Board[from];
        // Board values of KOMA_MAX or more mean the square holds no piece.
        if (nIndex >= KOMA_MAX) {
            if (bLog) {
                char line[96];
                std::snprintf(line, sizeof(line), "  SrcKoma Kind:%d SrcX:%d SrcY:%d\r\n", kind, PosCol(from),
                              PosRow(from));
                LogMoveFailure(kHeadCollision, "  指定場所に駒が無い\r\n", board, AfterLine(to, afterNari, "Nari") + line);
            }
            return 0;
        }
        const CKoma& koma = board.m_Koma[nIndex];
        // The piece found must match the stored kind and promotion and belong to the side to move.
        if (koma.m_nKind != kind || koma.m_bNari != srcNari || koma.m_nOwner != side) {
            if (bLog) {
                char line[256];
                std::snprintf(line, sizeof(line),
                              "  SrcKoma m_nSrcKind:%d SrcX:%d SrcY:%d m_bSrcNari:%d\r\n"
                              "  ki:%d ki:%d pk->m_nKind:%d pk->m_bNari:%d pk->m_nOwner:%d\r\n",
                              kind, PosCol(from), PosRow(from), srcNari, nIndex, nIndex, koma.m_nKind, koma.m_bNari,
                              koma.m_nOwner);
                LogMoveFailure(kHeadCollision, "  指定場所に目的の駒が無い\r\n", board,
                               AfterLine(to, afterNari, "m_bAfterNari") + line);
                board.Check();
            }
            return 0;
        }
        // The move must be possible now: a direct attack onto an empty or enemy square, a king only
        // where the other side does not attack.
        const int attack = board.m_pKomaKiki[nIndex][to];
        // Zero means no attack, and values from KIKI_XRAY up count as not direct, so either case
        // refuses the move.
        if (attack == 0 || attack >= KIKI_XRAY)
            return 0;
        if (kind == KIND_OU && board.m_pKiki[side ^ 1][to] != 0)
            return 0;
    }

    const int target = board.Board[to];
    if (target < KOMA_MAX) {
        // BoardInfo holds the owner in bit 4, promotion in bit 3 and the kind in bits 0-2. A piece
        // of the mover's own side on the target refuses the move.
        const int code = board.BoardInfo[to];
        if ((code >> 4 & 1) == side)
            return 0;
        sst.m_nGetIndex = static_cast<std::uint8_t>(target);
        sst.m_nGetKind = static_cast<std::uint8_t>(code & 7);
        sst.m_bGetNari = code >> 3 & 1;
    }
    const CKoma& koma = board.m_Koma[nIndex];
    sst.m_nSrcIndex = static_cast<std::uint8_t>(nIndex);
    sst.m_nSrcKind = koma.m_nKind;
    sst.m_nSrcOwner = static_cast<std::uint8_t>(side);
    sst.m_nSrcPos = static_cast<std::uint8_t>(from);
    sst.m_bSrcNari = from == 255 ? 0 : koma.m_bNari;
    sst.m_nAfterPos = static_cast<std::uint8_t>(to);
    sst.m_bAfterNari = afterNari;
    // An unpromoted board move onto a forced rank is promoted here, for example a pawn of side 0
    // reaching row 0. Drops are exempt.
    if (!sst.m_bSrcNari && !sst.m_bAfterNari && from != 255 && MustPromote(kind, side, to))
        sst.m_bAfterNari = 1;
    return 1;
}

// ---- CCacheSST

CCacheSST::~CCacheSST()
{
    Release();
}

void CCacheSST::Release()
{
    // One cell is freed when the count is zero, matching the one-cell allocation Init makes for a
    // zero count.
    const std::size_t nCells = m_nCellNum == 0 ? 1 : m_nCellNum;
    FreeTableMemory(reinterpret_cast<std::uint8_t*>(m_pCell), nCells * sizeof(CCacheSSTCell));
    m_pCell = nullptr;
}

int CCacheSST::Init(std::uint32_t nBytes)
{
    Release();
    // Every earlier list and the collision count are dropped.
    m_nLast = 0;
    m_nCollision = 0;
    // For example a request of 16 MiB tries 16, 8, 4, 2 and then 1 MiB. A request of 512 KiB is
    // tried only at its own size.
    const std::uint32_t nLeast = nBytes < kLeastPoolBytes ? nBytes : kLeastPoolBytes;
    for (std::uint32_t nTry = nBytes;; nTry /= 2) {
        if (nTry < nLeast)
            nTry = nLeast;
        // A size below 4 bytes gives zero cells, yet one cell is still allocated.
        m_nCellNum = nTry / sizeof(CCacheSSTCell);
        // Its pages come in as the lists fill it.
        m_pCell = reinterpret_cast<CCacheSSTCell*>(
            AllocateTableMemory((m_nCellNum == 0 ? 1 : m_nCellNum) * sizeof(CCacheSSTCell), false));
        if (m_pCell != nullptr) {
            char line[160];
            std::snprintf(line, sizeof(line), "  局面表用指し手リスト サイズ:%dMB セル数:%u セルサイズ：%dBytes\r\n",
                          static_cast<int>(nTry >> 20), m_nCellNum, static_cast<int>(sizeof(CCacheSSTCell)));
            OutputLog(line, 0x000000, 0);
            SpinUnlock(&m_nLock);
            return 1;
        }
        OutputLog(" CCacheSST::Init() 領域確保エラー\r\n", kError, 0);
        // After the floor fails, m_nCellNum is 0, so AddList refuses every non-empty list.
        if (nTry == nLeast)
            break;
    }
    m_nCellNum = 0;
    return 0;
}

int CCacheSST::AddList(const CSSTBase& list, std::uint32_t& nStart, int& nLength)
{
    SpinLock(&m_nLock);
    const int n = list.m_nSize;
    // m_nLast only grows by counts that fit, so the subtraction never wraps. With 1000 cells and
    // 950 in use, a 60-move list is refused.
    if (n < 0 || n > LIST_MAX || static_cast<std::uint32_t>(n) > m_nCellNum - m_nLast) {
        SpinUnlock(&m_nLock);
        nStart = 0xFFFFFFFFu;
        nLength = 0;
        return 0;
    }
    // Lists are contiguous: the new one starts at the first free cell.
    nStart = m_nLast;
    for (int i = 0; i < n; i++)
        m_pCell[m_nLast + i].Pack(list.m_pSST != nullptr ? &list.m_pSST[i] : nullptr);
    m_nLast += static_cast<std::uint32_t>(n);
    nLength = n;
    SpinUnlock(&m_nLock);
    return 1;
}

int CCacheSST::SetList(const CSSTBase& list, std::uint32_t nStart, int nLength)
{
    // A list can only be rewritten at its stored length, never grown or shrunk.
    if (nLength != list.m_nSize || nLength < 0)
        return 0;
    SpinLock(&m_nLock);
    // Only lists this pool handed out are rewritten; anything else would write outside them.
    if (std::uint64_t{nStart} + static_cast<std::uint64_t>(nLength) > m_nLast) {
        SpinUnlock(&m_nLock);
        return 0;
    }
    for (int i = 0; i < nLength; i++)
        m_pCell[nStart + i].Pack(list.m_pSST != nullptr ? &list.m_pSST[i] : nullptr);
    SpinUnlock(&m_nLock);
    return 1;
}

int CCacheSST::GetList(CSSTBase& list, CBoard& board, std::uint32_t nStart, int nLength)
{
    // Summed in 64 bits: a refused list's start 0xFFFFFFFF must not wrap into range.
    if (nLength < 0 || std::uint64_t{nStart} + static_cast<std::uint64_t>(nLength) > m_nLast) {
        char line[160];
        std::snprintf(line, sizeof(line), "CCacheSST::GetList() パラメータエラー m_nLast:%u nStart:%d nSize:%d \r\n",
                      m_nLast, static_cast<int>(nStart), nLength);
        OutputLog(line, kError, 0);
        return 0;
    }
    // The list is emptied first, and each decoded move is appended with Add.
    list.m_nSize = 0;
    SpinLock(&m_nLock);
    for (int i = 0; i < nLength; i++) {
        CSST sst;
        // One cell that no longer fits the board counts a collision and abandons the whole list
        // with size 0.
        if (!CCacheSSTCell::Get(&m_pCell[nStart + i], sst, board, 1)) {
            m_nCollision++;
            list.m_nSize = 0;
            OutputLog("************************************************************** \r\n"
                      "CCacheSST::GetList() で指し手生成エラー ********************** \r\n"
                      "************************************************************** \r\n",
                      kError, 0);
            SpinUnlock(&m_nLock);
            return 0;
        }
        list.Add(sst);
    }
    SpinUnlock(&m_nLock);
    return 1;
}

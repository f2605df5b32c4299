/*
 * Keeps an opening book as a tree of positions: each node holds a move array whose entries point
 * to child nodes, all carved from one bump arena and indexed by an open-addressed table keyed on
 * board hash, hand pack and side. Init or Reset plus Init must come before any Alloc, AddNode or
 * load, and nothing is freed singly; Free drops the arena and table at once. Load sizes a scratch
 * book from the file's node count and reads node records in the order WalkTree visits them,
 * checking each move on the board. It swaps the scratch book in only when every byte has been
 * read. SaveToBytes writes the same walk back in the same layout, and AddMove grows the tree or
 * bumps win and loss counts.
 */
#include "opening/book.h"
#include "opening/book_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "board/board_text.h"
#include "platform/codepage.h"
#include "shared/info_window.h"
#include "shared/setting.h"

namespace {

constexpr COLORREF kError = 0x000080;
// Move arrays and nodes are sized in these units rather than by sizeof: a capacity of N moves
// takes N × 24 bytes.
constexpr std::uint32_t kBlock = 24;     // a node or a move in the arena
// Kind, from, to, promotion and flag take 1 byte each, wins 2, losses 2 and evaluation 1: 5 + 2 +
// 2 + 1 = 10, matching the reads in LoadNodes.
constexpr std::size_t kMoveRecord = 10;  // a move in the file
constexpr int kInitialMoves = 8;
constexpr int kGrowMoves = 8;
// Capacity is stored in a byte, so growth runs 8, 16, … 248, then 255, and stops there.
constexpr int kCapacityMax = 255;
constexpr std::uint64_t kMemoryLeftMB = 256;  // what a book sized by the settings leaves to the rest
constexpr int kEvalScoreMax = 120;           // the book-evaluation tool's clamp, in tens of the score

void LogError(const char* text)
{
    OutputLog(text, kError, 0);
}

// snprintf cuts text beyond 199 bytes; a format with fewer than three %d leaves the extra
// arguments unread.
std::string Format(const char* pFormat, int a, int b = 0, int c = 0)
{
    char line[200];
    std::snprintf(line, sizeof(line), pFormat, a, b, c);
    return line;
}

// Lowest byte first: 0x01020304 with 4 bytes appends 04 03 02 01.
void AppendLE(std::string& out, std::uint32_t value, int nBytes)
{
    for (int i = 0; i < nBytes; i++)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Inverse of AppendLE: bytes 34 12 read as 0x1234.
std::uint32_t ReadLE(const std::uint8_t* p, int nBytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < nBytes; i++)
        value |= std::uint32_t{p[i]} << (8 * i);
    return value;
}

// The header as loggable text: up to its first zero byte, anything but printable ASCII shown as '?'.
std::string HeaderText(const std::uint8_t* p)
{
    std::string text;
    for (int i = 0; i < CBook::HEADER_SIZE && p[i] != 0; i++)
        text.push_back(p[i] >= 0x20 && p[i] < 0x7F ? static_cast<char>(p[i]) : '?');
    return text;
}

// The first field of a move record that no book can hold, named for the person; null when all are in range.
const char* FieldOutOfRange(const CBookMove& m)
{
    // The checks run in this order, so a record with several bad fields is reported by the first
    // one; a from of 255 marks a piece dropped from hand.
    if (m.m_nKind >= KIND_NUM)
        return "駒の種類";
    if (m.m_nFrom != 255 && !IsBoardSquare(m.m_nFrom))
        return "移動元";
    if (!IsBoardSquare(m.m_nTo))
        return "移動先";
    if (m.m_bNari > 1)
        return "成り";
    if (m.m_nFlag > 2)
        return "種別";
    if (m.m_nWin > CBookMove::COUNT_MAX)
        return "勝数";
    if (m.m_nLose > CBookMove::COUNT_MAX)
        return "敗数";
    // NOT_EVALUATED is exempt from the ±120 range, so an unevaluated move always passes this
    // check.
    if (m.m_nEvalScore != CBookMove::NOT_EVALUATED && (m.m_nEvalScore < -kEvalScoreMax || m.m_nEvalScore > kEvalScoreMax))
        return "評価値";
    return nullptr;
}

// Where in the file, for the person: the byte counted from 1.
std::string FilePlace(std::size_t nOffset)
{
    // Offset 0 is reported as byte 1.
    return std::to_string(nOffset + 1) + "バイト目";
}

}  // namespace

// ---- CBookMove

int CBookMove::ToSST(CSST& sst, const CBoard& board) const
{
    // The move is rebuilt from the board's piece indices, so the board must hold the position the
    // move belongs to; on any failure a report with the board is logged and 0 returned, with sst
    // left cleared.
    sst.Clear();
    sst.m_nGetIndex = NO_INDEX;
    const int side = board.m_nSide & 1;
    const char* pHead = "  ＊＊＊　定跡に無効な指し手が登録されていた  ＊＊＊\r\n";
    const char* pReason = nullptr;
    std::string source;
    int nIndex = NO_INDEX;
    if (m_nKind >= KIND_NUM || !IsBoardSquare(m_nTo) || (m_nFrom != 255 && !IsBoardSquare(m_nFrom))) {
        // Fields that name no piece or no square of the board are never used to index the position.
        pReason = "  CBookMove::ToSST() 駒の種類か升目が範囲外\r\n";
        source = Format("  SrcKoma Kind:%d SrcPos:%d AfterPos:%d\r\n", m_nKind, m_nFrom, m_nTo);
    } else if (m_nFrom == 255) {
        // A count of 0 means no such piece in hand; a count above the list size would read past
        // the hand list.
        const int n = board.m_nMochigomaNum[side][m_nKind];
        if (n == 0 || n > MOCHIGOMA_LIST_MAX) {
            pReason = "  持ち駒が見つからなかった\r\n";
            source = Format("  SrcKoma Kind:%d 持ち駒\r\n", m_nKind);
        } else {
            // The last listed piece of the kind is taken: with 2 in hand, the entry at list
            // position 1.
            nIndex = board.m_nMochigomaList[side][m_nKind][n - 1];
        }
    } else {
        // A square value of KOMA_MAX or more is taken as an empty square.
        nIndex = board.Board[m_nFrom];
        if (nIndex >= KOMA_MAX) {
            pHead = "  ＊＊＊　定跡に無効な指し手が登録されていた　＊＊＊\r\n";
            pReason = "  指定場所に駒が無い\r\n";
        } else if (board.m_Koma[nIndex].m_nKind != m_nKind) {
            pReason = "  指定場所に目的の駒が無い\r\n";
        }
        if (pReason != nullptr)
            source = Format("  SrcKoma Kind:%d SrcX:%d SrcY:%d\r\n", m_nKind, PosCol(m_nFrom), PosRow(m_nFrom));
    }
    if (pReason != nullptr) {
        std::string text = "\r\n----------------------------------------------------------\r\n";
        text += pHead;
        text += pReason;
        text += board.GetBODString(TEAI_HIRATE, 0);
        // Only a destination that names a square is printed; an out-of-range one reached here only
        // through the first branch.
        if (IsBoardSquare(m_nTo))
            text += Format("  AfterX:%d AfterY:%d Nari:%d\r\n", PosCol(m_nTo), PosRow(m_nTo), m_bNari);
        text += source;
        text += "----------------------------------------------------------\r\n\r\n";
        OutputLog(text, 0x000000, 0);
        return 0;
    }
    const CKoma& koma = board.m_Koma[nIndex];
    sst.m_nSrcIndex = static_cast<std::uint8_t>(nIndex);
    sst.m_nSrcKind = koma.m_nKind;
    sst.m_nSrcOwner = koma.m_nOwner;
    sst.m_nSrcPos = m_nFrom;
    // Promotion bits, for example: an unpromoted piece with record bit 1 gives after-promotion 1,
    // and an already promoted piece with record bit 1 gives source promotion 1 and after-promotion
    // 0.
    sst.m_bSrcNari = m_nFrom == 255 ? 0 : koma.m_bNari;
    sst.m_nAfterPos = m_nTo;
    // The book keeps "promoted after the move"; a move record marks only the promotion itself.
    sst.m_bAfterNari = m_bNari && !sst.m_bSrcNari ? 1 : 0;
    // A piece on the destination square is filled in as the capture.
    const int target = board.Board[m_nTo];
    if (target < KOMA_MAX) {
        sst.m_nGetIndex = static_cast<std::uint8_t>(target);
        sst.m_nGetKind = board.m_Koma[target].m_nKind;
        sst.m_bGetNari = board.m_Koma[target].m_bNari;
    }
    // The flag travels in m_nScore; AddMove reads it back from the low byte.
    sst.m_nScore = m_nFlag;
    return 1;
}

// ---- CBookNode

void CBookNode::Init()
{
    // Leaves the node with no move storage; InitWithMoves or LoadNodes gives it an array
    // afterwards.
    m_nCapacity = 0;
    m_nCount = 0;
    m_pMoves = nullptr;
    m_nHash = 0;
    m_nHand = 0;
    m_nSide = 2;
}

// When the arena is full the node stays as Init left it, with capacity 0, and 0 is returned.
int CBookNode::InitWithMoves(CBook& book)
{
    Init();
    auto* pMoves = static_cast<CBookMove*>(book.Alloc(kInitialMoves * kBlock));
    if (pMoves == nullptr)
        return 0;
    m_pMoves = pMoves;
    m_nCapacity = kInitialMoves;
    return 1;
}

CBookMove* CBookNode::AddMove(CBook& book, CBoard& board, const CSST& sst, int nType)
{
    // The record's promotion bit is set when the piece is promoted before or after the move, so
    // every move of an already promoted piece stores 1; ToSST splits it back using the board.
    const int nari = sst.m_bSrcNari | sst.m_bAfterNari;
    // A move already present is matched on kind, from, to and promotion bit only: nType 1 adds a
    // win, 2 a loss, anything else neither, and counts stop at COUNT_MAX.
    for (int i = 0; i < m_nCount; i++) {
        CBookMove& m = m_pMoves[i];
        if (m.m_nKind == sst.m_nSrcKind && m.m_nFrom == sst.m_nSrcPos && m.m_nTo == sst.m_nAfterPos && m.m_bNari == nari) {
            if (nType == 1 && m.m_nWin < CBookMove::COUNT_MAX)
                m.m_nWin++;
            else if (nType == 2 && m.m_nLose < CBookMove::COUNT_MAX)
                m.m_nLose++;
            return &m;
        }
    }
    const int flag = sst.m_nScore & 0xFF;
    // Only what the file can carry and a later load accepts is entered: a legal move and a known flag.
    CSST move = sst;
    // Checked before anything is carved, so a refused move leaves the node and the arena
    // unchanged.
    if (flag > 2 || !move.IsValid(board)) {
        LogError("CBookNode::AddMove() 局面で指せない手は登録しない\r\n");
        return nullptr;
    }
    if (m_nCount == m_nCapacity) {
        // From 248 the next size is 255; at 255, nNew equals the capacity, no array is carved and
        // the add fails.
        const int nNew = m_nCapacity + kGrowMoves > kCapacityMax ? kCapacityMax : m_nCapacity + kGrowMoves;
        auto* pMoves = nNew > m_nCapacity ? static_cast<CBookMove*>(book.Alloc(static_cast<std::uint32_t>(nNew) * kBlock))
                                          : nullptr;
        if (pMoves == nullptr) {
            LogError("      ... 指し手保存領域の再確保時にエラー\r\n");
            return nullptr;
        }
        // The old array stays in the arena unused, since the bump allocator never takes space
        // back.
        if (m_nCount > 0)
            std::memcpy(static_cast<void*>(pMoves), m_pMoves, m_nCount * sizeof(CBookMove));
        m_pMoves = pMoves;
        m_nCapacity = static_cast<std::uint8_t>(nNew);
    }
    // The child takes one block, and InitWithMoves carves eight more for its move array.
    auto* pChild = static_cast<CBookNode*>(book.Alloc(kBlock));
    if (pChild == nullptr) {
        LogError("      ... 指し手保存領域の確保時にエラー\r\n");
        return nullptr;
    }
    pChild->InitWithMoves(book);

    // The child's key is the position after the move; undoing the move afterwards gives the caller
    // its board back unchanged.
    CBoardUndo undo;
    board.SaveUndo(undo);
    board.Move(move, undo);
    pChild->SetKey(board);
    board.UnMove(undo, move);

    CBookMove& entry = m_pMoves[m_nCount];
    entry.m_nKind = sst.m_nSrcKind;
    entry.m_nFrom = sst.m_nSrcPos;
    entry.m_nTo = sst.m_nAfterPos;
    entry.m_bNari = static_cast<std::uint8_t>(nari);
    entry.m_nWin = nType == 1 ? 1 : 0;
    entry.m_nLose = nType == 2 ? 1 : 0;
    entry.m_nFlag = static_cast<std::uint8_t>(flag);
    entry.m_nEvalScore = CBookMove::NOT_EVALUATED;
    entry.m_pChild = pChild;
    m_nCount++;
    // When the same position is already in the table, AddNode leaves the table as it is and this
    // child is reached only through this move.
    book.AddNode(pChild);
    // This count is what SaveToBytes writes as the file's node count.
    book.m_nNodeNum++;
    return &entry;
}

// ---- CBook: storage

CBook::CBook() = default;

CBook::~CBook()
{
    Free();
}

void CBook::Free()
{
    // The arena was allocated as a uint64_t array, so it is deleted through that type.
    delete[] reinterpret_cast<std::uint64_t*>(m_pArena);
    delete[] m_ppHash;
    m_pArena = nullptr;
    m_pArenaCur = nullptr;
    m_ppHash = nullptr;
    m_pRoot = nullptr;
    m_nArenaSize = 0;
    m_nHashSize = 0;
    m_nHashUsed = 0;
}

void CBook::Reset(int nIndex)
{
    // Leaves the book without storage; Init must run before it can hold positions.
    Free();
    m_nTeaiIndex = nIndex;
    m_nNodeNum = 0;
    m_bLoadFailed = 0;
    m_strLoadError.clear();
}

bool CBook::IsSizedBySetting(int bTemporary) const
{
    // Only book 0, when not temporary, takes its size from BOOK_SIZE, in megabytes.
    return m_nTeaiIndex == 0 && !bTemporary && g_pSetting != nullptr && g_pSetting->m_nBookSize > 0;
}

int CBook::Init(int n, int bTemporary)
{
    Free();
    // Sized from the node count plus 1000 spare: n = 9000 gives m = 10000, an arena of 489,600
    // bytes and a 120,000-byte table, which is 15,000 slots with 8-byte pointers.
    const double m = static_cast<double>(n < 0 ? 0 : n) + 1000.0;
    std::uint64_t nArena = static_cast<std::uint64_t>(m * 48.0 * 1.02);
    std::uint64_t nTable = static_cast<std::uint64_t>(m * 8.0 * 1.5);
    const bool bBySetting = IsSizedBySetting(bTemporary);
    if (bBySetting) {
        // BOOK_SIZE 64 gives a 64 MB arena and a 16 MB table.
        nArena = static_cast<std::uint64_t>(g_pSetting->m_nBookSize) << 20;
        nTable = nArena / 4;
    }
    // Temporary books log nothing.
    if (!bTemporary)
        OutputLog(Format("定跡確保サイズ:%dKB ハッシュ表サイズ:%dKB\r\n", static_cast<int>(nArena / 1024),
                         static_cast<int>(nTable / 1024)),
                  0x000000, 0);
    const std::uint64_t nSlots = nTable / sizeof(CBookNode*);
    // A size the settings ask for must also leave the rest of the machine its 256 MB, as the hash tables
    // do: a larger one would be granted by the system and then swap or be killed when the table is filled.
    const std::uint64_t nMemoryMB = static_cast<std::uint64_t>(std::max(GetPhysicalMemoryMB(), 0));
    // Applied only to a setting-sized book, and skipped when the memory size is unknown (0 or
    // less): on a 4096 MB machine, BOOK_SIZE 3800 needs 3800 + 950 + 256 MB and is refused.
    const bool bBeyondMemory = bBySetting && nMemoryMB > 0 && ((nArena + nTable) >> 20) + kMemoryLeftMB > nMemoryMB;
    // The arena size must fit m_nArenaSize's 32 bits, and at least 2 slots are needed because
    // AddNode keeps one empty.
    if (nArena > 0xFFFFFFFFu || nSlots < 2 || nSlots > 0xFFFFFFFFu || bBeyondMemory) {
        LogError("CBook::Init() 定跡の大きさが扱える範囲を超えている\r\n");
        m_strLoadError = bBySetting ? Format("BOOK_SIZE=%dが大きすぎて定跡の領域を確保できません（Tavrine.iniのBOOK_SIZEを小さく"
                                             "してください）",
                                             g_pSetting->m_nBookSize)
                                    : "定跡が大きすぎて領域を確保できません";
        return 0;
    }
    // Rounded up to whole 8-byte words, which keeps every block 8-byte aligned.
    m_pArena = reinterpret_cast<std::uint8_t*>(new (std::nothrow) std::uint64_t[(nArena + 7) / 8]);
    // The () zero-fills the slots, and a null slot is where every probe stops.
    m_ppHash = new (std::nothrow) CBookNode*[nSlots]();
    if (m_pArena == nullptr || m_ppHash == nullptr) {
        LogError("CBook::Init() 領域確保エラー\r\n");
        m_strLoadError = bBySetting ? Format("BOOK_SIZE=%dの定跡の領域を確保できません（メモリー不足）", g_pSetting->m_nBookSize)
                                    : "定跡の領域を確保できません（メモリー不足）";
        // Whichever of the two allocations succeeded is released here.
        Free();
        return 0;
    }
    m_nArenaSize = static_cast<std::uint32_t>(nArena);
    m_nHashSize = static_cast<std::uint32_t>(nSlots);
    m_bLoadFailed = 0;
    NewRoot();
    return 1;
}

void CBook::NewRoot()
{
    // The count includes the root, which is carved first; it is not entered into the hash table
    // here.
    m_nNodeNum = 1;
    m_pArenaCur = m_pArena;
    m_pRoot = static_cast<CBookNode*>(Alloc(kBlock));
    if (m_pRoot != nullptr)
        m_pRoot->InitWithMoves(*this);
    // Rewinding the arena and clearing the table drop every earlier node at once, so any pointer
    // into the old tree is stale from here on.
    m_nHashUsed = 0;
    for (std::uint32_t i = 0; i < m_nHashSize; i++)
        m_ppHash[i] = nullptr;
}

void CBook::Clear()
{
    // On a book without storage this does nothing.
    if (m_pArena != nullptr)
        NewRoot();
}

void* CBook::Alloc(std::uint32_t nBytes)
{
    // Rounded to the blocks' 8-byte alignment (every block the book carves is a multiple of 24).
    const std::uint64_t nRounded = (std::uint64_t{nBytes} + 7) & ~std::uint64_t{7};
    // Room left is the arena's end minus the cursor; a request of 10 bytes takes 16, and one of 24
    // takes 24.
    if (m_pArena == nullptr || nRounded > static_cast<std::uint64_t>(m_pArena + m_nArenaSize - m_pArenaCur))
        return nullptr;
    void* p = m_pArenaCur;
    m_pArenaCur += nRounded;
    return p;
}

int CBook::GetHashUsage() const
{
    // Whole percent, rounded down: 1,499 used of 15,000 gives 9.
    return m_nHashSize == 0 ? 0 : static_cast<int>(std::uint64_t{m_nHashUsed} * 100 / m_nHashSize);
}

int CBook::GetArenaUsage() const
{
    return m_nArenaSize == 0 ? 0 : static_cast<int>(static_cast<std::uint64_t>(m_pArenaCur - m_pArena) * 100 / m_nArenaSize);
}

CBookNode* CBook::FindNode(const CBoard& board) const
{
    if (m_ppHash == nullptr)
        return nullptr;
    // Linear probing from hash XOR hand pack, wrapping at the end; a null slot means the position
    // is absent.
    std::uint32_t i = static_cast<std::uint32_t>((board.m_nHash ^ std::uint64_t{board.MochigomaPack}) % m_nHashSize);
    for (std::uint32_t n = 0; n < m_nHashSize; n++, i = i + 1 == m_nHashSize ? 0 : i + 1) {
        CBookNode* pNode = m_ppHash[i];
        if (pNode == nullptr)
            return nullptr;
        // A node matches only when hash, hand and side all agree.
        if (pNode->m_nHash == board.m_nHash && pNode->m_nHand == board.MochigomaPack && pNode->m_nSide == board.m_nSide)
            return pNode;
    }
    return nullptr;
}

int CBook::AddNode(CBookNode* pNode)
{
    if (m_ppHash == nullptr)
        return 0;
    // The probe starts where FindNode starts, so the slot chosen here is one FindNode reaches
    // before any null slot.
    std::uint32_t i = static_cast<std::uint32_t>((pNode->m_nHash ^ std::uint64_t{pNode->m_nHand}) % m_nHashSize);
    for (std::uint32_t n = 0; n < m_nHashSize; n++, i = i + 1 == m_nHashSize ? 0 : i + 1) {
        CBookNode* pOther = m_ppHash[i];
        if (pOther == nullptr)
            break;
        if (pOther->m_nHash == pNode->m_nHash && pOther->m_nHand == pNode->m_nHand && pOther->m_nSide == pNode->m_nSide)
            return 1;
    }
    // One slot always stays empty, so every probe ends.
    if (m_nHashUsed + 2 > m_nHashSize) {
        LogError("CBook::AddNode() ハッシュ表に空きが無い\r\n");
        return 0;
    }
    // i is the first empty slot the probe reached.
    m_ppHash[i] = pNode;
    m_nHashUsed++;
    return 1;
}

int CBook::InitStartBoard(CBoard& board) const
{
    // Any other handicap index has no start board, so loading and saving both refuse.
    if (m_nTeaiIndex == TEAI_HIRATE)
        return board.InitHirate();
    if (m_nTeaiIndex >= TEAI_KYO && m_nTeaiIndex <= TEAI_KYUMAI)
        return board.Init(GetTeaiBOD(m_nTeaiIndex));
    return 0;
}

void CBook::Swap(CBook& other)
{
    // Every member but m_strLoadError is exchanged; each book keeps its own error text.
    std::swap(m_nTeaiIndex, other.m_nTeaiIndex);
    std::swap(m_nNodeNum, other.m_nNodeNum);
    std::swap(m_pRoot, other.m_pRoot);
    std::swap(m_nArenaSize, other.m_nArenaSize);
    std::swap(m_pArenaCur, other.m_pArenaCur);
    std::swap(m_pArena, other.m_pArena);
    std::swap(m_nHashSize, other.m_nHashSize);
    std::swap(m_nHashUsed, other.m_nHashUsed);
    std::swap(m_ppHash, other.m_ppHash);
    std::swap(m_bLoadFailed, other.m_bLoadFailed);
}

// ---- CBook: file

int CBook::Refuse(const std::string& reason)
{
    m_strLoadError = reason;
    return 0;
}

int CBook::LoadNodes(const std::uint8_t* pData, std::size_t nSize, CBoard& board)
{
    // nPos counts from the start of the body; kBodyStart is added only to report places in the
    // whole file.
    constexpr std::size_t kBodyStart = HEADER_SIZE + 4;
    std::size_t nPos = 0;
    // Reads a node record into the node: its moves (children not made yet), each checked in the node's
    // position, which the board holds now; then enters its key.
    auto onEnter = [&](CBookNode* pNode) -> bool {
        // A node needs its count byte plus 10 bytes per move: with 31 bytes left and a count of 3,
        // 31 − 1 = 30 is just enough.
        if (nPos >= nSize || nSize - nPos - 1 < pData[nPos] * kMoveRecord) {
            LogError("CBook::LoadNodes() 定跡ファイルが途中で終わっている\r\n");
            return Refuse("ファイルが途中で終わっています（" + std::to_string(kBodyStart + nSize) + "バイトで切れています）");
        }
        const int n = pData[nPos++];
        // The array is sized exactly to the count; a node with no moves gets none, and a later
        // AddMove grows it from 0 to 8.
        pNode->m_nCapacity = static_cast<std::uint8_t>(n);
        pNode->m_nCount = static_cast<std::uint8_t>(n);
        pNode->m_pMoves = nullptr;
        if (n > 0) {
            pNode->m_pMoves = static_cast<CBookMove*>(Alloc(static_cast<std::uint32_t>(n) * kBlock));
            if (pNode->m_pMoves == nullptr) {
                pNode->m_nCapacity = pNode->m_nCount = 0;
                LogError("      ... 指し手保存領域の確保時にエラー\r\n");
                return RefuseFull();
            }
        }
        for (int i = 0; i < n; i++, nPos += kMoveRecord) {
            const std::uint8_t* p = pData + nPos;
            const std::string place = FilePlace(kBodyStart + nPos);
            CBookMove& m = pNode->m_pMoves[i];
            m.m_nKind = p[0];
            m.m_nFrom = p[1];
            m.m_nTo = p[2];
            m.m_bNari = p[3];
            m.m_nFlag = p[4];
            m.m_nWin = static_cast<std::uint16_t>(ReadLE(p + 5, 2));
            m.m_nLose = static_cast<std::uint16_t>(ReadLE(p + 7, 2));
            m.m_nEvalScore = static_cast<std::int8_t>(p[9]);
            m.m_pChild = nullptr;
            // A record stays out of the node until it has passed every check.
            pNode->m_nCount = static_cast<std::uint8_t>(i);
            if (const char* szField = FieldOutOfRange(m)) {
                LogError(Format("CBook::LoadNodes() 定跡ファイルの指し手が不正 (駒:%d 移動元:%d 移動先:%d)\r\n", m.m_nKind,
                                m.m_nFrom, m.m_nTo)
                             .c_str());
                return Refuse(place + "の指し手の" + szField + "が範囲外です");
            }
            CSST sst;
            // ToSST also needs the board in this node's position, which the walk provides.
            if (!m.ToSST(sst, board)) {
                LogError("    LoadNode(): 指し手変換エラー\r\n");
                return Refuse(place + "の指し手の駒が局面にありません");
            }
            // A promoted piece stays promoted: a book move that turns it back is no move.
            if (!sst.IsValid(board) || (sst.m_bSrcNari && !m.m_bNari)) {
                std::string text;
                sst.GetString(text);
                LogError(("CBook::LoadNodes() 局面で指せない手が登録されている: " + text + "\r\n").c_str());
                return Refuse(place + "の指し手が局面で指せません (" + text + ")");
            }
        }
        pNode->m_nCount = static_cast<std::uint8_t>(n);
        // The key is taken from the board only after every move has passed.
        pNode->SetKey(board);
        // AddNode returns 0 only when the table is full; a position already present returns 1.
        if (AddNode(pNode) == 0)
            return RefuseFull();
        return true;
    };
    // Each move gets a fresh empty child; its records are read when the walk enters it.
    auto childOf = [&](CBookMove& move, const CSST&) -> CBookNode* {
        auto* pChild = static_cast<CBookNode*>(Alloc(kBlock));
        if (pChild == nullptr) {
            LogError("      ... 指し手保存領域の確保時にエラー\r\n");
            RefuseFull();
            return nullptr;
        }
        pChild->Init();
        move.m_pChild = pChild;
        return pChild;
    };
    std::string failure;
    if (!WalkTree(m_pRoot, board, "    LoadNode(): 指し手変換エラー\r\n", onEnter, childOf, &failure)) {
        // The walk's own message replaces the error only when it has one; otherwise the one set by
        // onEnter or childOf stays.
        if (!failure.empty())
            m_strLoadError = failure;
        return 0;
    }
    // The walk must use every byte of the body.
    if (nPos != nSize) {
        LogError("CBook::LoadNodes() 定跡ファイルの末尾に余分なデータがある\r\n");
        return Refuse(FilePlace(kBodyStart + nPos) + "から後に余分なデータがあります");
    }
    return 1;
}

// The arena or the node table ran out while loading: the node count of the file was too small for its
// tree, or for book 0 the size the settings give.
int CBook::RefuseFull()
{
    if (IsSizedBySetting(0))
        return Refuse(Format("BOOK_SIZE=%dでは定跡が入りきりません（Tavrine.iniのBOOK_SIZEを大きくしてください）",
                             g_pSetting->m_nBookSize));
    // m_nNodeNum here is the count read from the file.
    return Refuse(Format("登録局面数(%d)が定跡の局面より少なく、定跡が入りきりません", m_nNodeNum));
}

int CBook::Load(const std::string& path)
{
    OutputLog("定跡ファイルをロードします [" + path + "]\r\n", 0x000000, 0);
    // Stays set unless the whole load succeeds, so Save refuses a book whose file was not read.
    m_bLoadFailed = 1;
    m_strLoadError.clear();
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        LogError("      ... ファイルが開けません\r\n");
        return Refuse(DataFileOpenFailure(errno));
    }
    const auto* pData = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::string tooShort = "ファイルが短すぎます（" + std::to_string(bytes.size()) + "バイト）";
    if (bytes.size() < static_cast<std::size_t>(HEADER_SIZE)) {
        LogError("      ... 読めません\r\n");
        return Refuse(tooShort);
    }
    const std::string header = HeaderText(pData);
    OutputLog("定跡ファイルヘッダ [" + header + "]\r\n", 0x000000, 0);
    // Both the raw bytes and the printable text of the header must equal HEADER.
    if (std::strncmp(reinterpret_cast<const char*>(pData), HEADER, HEADER_SIZE) != 0 || header != HEADER) {
        LogError("      ... 定跡ファイルフォーマットが異なります\r\n");
        return Refuse("定跡ファイルの形式ではありません（先頭が\"" + header + "\"）");
    }
    if (bytes.size() < static_cast<std::size_t>(HEADER_SIZE + 4)) {
        LogError("      ... 読めません\r\n");
        return Refuse(tooShort);
    }
    // Read as signed, so a count with its top bit set comes out negative and is refused below.
    const int c = static_cast<std::int32_t>(ReadLE(pData + HEADER_SIZE, 4));
    OutputLog(Format("定跡ファイル エントリー数 [%d]\r\n", c), 0x000000, 0);
    // Every node after the root takes at least its move record and its own count byte in the file,
    // so a count beyond that cannot be true; it would only size a needless arena.
    const std::size_t nBody = bytes.size() - HEADER_SIZE - 4;
    // A 111-byte body allows at most 1 + 111 / 11 = 11 nodes.
    const std::size_t nMaxNodes = 1 + nBody / (kMoveRecord + 1);
    if (c < 0 || static_cast<std::size_t>(c) > nMaxNodes) {
        LogError("CBook::Load() 定跡ファイルのエントリー数が不正\r\n");
        return Refuse(Format("登録局面数(%d)がファイルの大きさと合いません", c));
    }
    // Everything is built in a scratch book, so on any refusal this book stays exactly as it was.
    CBook scratch;
    scratch.Reset(m_nTeaiIndex);
    if (!scratch.Init(c, 0))
        return Refuse(scratch.m_strLoadError);
    scratch.m_nNodeNum = c;
    CBoard board{};
    if (!scratch.InitStartBoard(board)) {
        LogError("CBook::Load() 開始局面を作れない\r\n");
        return Refuse("開始局面を作れません");
    }
    if (!scratch.LoadNodes(pData + HEADER_SIZE + 4, nBody, board))
        return Refuse(scratch.m_strLoadError);
    // The old contents pass to scratch and are freed when it goes out of scope.
    Swap(scratch);
    m_bLoadFailed = 0;
    // The index is clamped only to pick a name from the name table.
    const int nIndex = m_nTeaiIndex >= 0 && m_nTeaiIndex < BOOK_NUM ? m_nTeaiIndex : 0;
    char line[300];
    std::snprintf(line, sizeof(line), "定跡(%d:%s)　登録局面数：%d  領域使用率：%d%%  ハッシュ表使用率：%d%%\r\n----\r\n",
                  m_nTeaiIndex, g_szTeaiName[nIndex], c, GetArenaUsage(), GetHashUsage());
    OutputLog(line, 0x000000, 0);
    return 1;
}

int CBook::SaveToBytes(std::string& bytes)
{
    bytes.clear();
    if (m_pRoot == nullptr)
        return 0;
    // The header is padded with zero bytes to HEADER_SIZE, followed by the node count and the node
    // records in walk order: the layout LoadNodes reads.
    bytes.append(HEADER);
    bytes.resize(HEADER_SIZE, '\0');
    AppendLE(bytes, static_cast<std::uint32_t>(m_nNodeNum), 4);
    CBoard board{};
    // The walk starts from the same board as loading does, so each move converts against its own
    // position.
    if (!InitStartBoard(board))
        return 0;
    auto onEnter = [&](CBookNode* pNode) -> bool {
        bytes.push_back(static_cast<char>(pNode->m_nCount));
        for (int i = 0; i < pNode->m_nCount; i++) {
            const CBookMove& m = pNode->m_pMoves[i];
            bytes.push_back(static_cast<char>(m.m_nKind));
            bytes.push_back(static_cast<char>(m.m_nFrom));
            bytes.push_back(static_cast<char>(m.m_nTo));
            bytes.push_back(static_cast<char>(m.m_bNari));
            bytes.push_back(static_cast<char>(m.m_nFlag));
            AppendLE(bytes, m.m_nWin, 2);
            AppendLE(bytes, m.m_nLose, 2);
            bytes.push_back(static_cast<char>(m.m_nEvalScore));
        }
        return true;
    };
    // A missing child is logged and handed back to WalkTree as it is.
    auto childOf = [](CBookMove& move, const CSST&) {
        if (move.m_pChild == nullptr)
            LogError("CBook::SaveToBytes() 指し手の後の局面が無い\r\n");
        return move.m_pChild;
    };
    return WalkTree(m_pRoot, board, "    SaveNode(): 指し手変換エラー\r\n", onEnter, childOf);
}

int CBook::Save(const std::string& path, std::string* pError)
{
    OutputLog("定跡ファイルをセーブします [" + path + "]\r\n", 0x000000, 0);
    auto fail = [pError, &path](const std::string& reason) {
        if (pError)
            *pError = path + ": " + reason;
        return 0;
    };
    if (m_bLoadFailed) {
        // Its file holds more than the book could read; writing the book would lose the rest.
        LogError("CBook::Save() 読み込みに失敗した定跡は保存しない\r\n");
        return fail("the book was not read whole from its file, and is not saved");
    }
    if (m_pRoot == nullptr) {
        LogError("CBook::Save() 定跡が無い\r\n");
        return fail("there is no book to save");
    }
    std::string bytes;
    if (!SaveToBytes(bytes))
        return fail("a book move does not convert");
    std::string error;
    // On failure, pError receives the writer's own message as it stands, without the path prefix
    // that fail adds.
    if (!WriteFileAtomically(path, bytes, &error)) {
        LogError("      ... 書き込めません\r\n");
        OutputLog("      ... " + error + "\r\n", kError, 0);
        if (pError)
            *pError = error;
        return 0;
    }
    OutputLog("定跡ファイルをセーブしました\r\n", 0x000000, 0);
    return 1;
}

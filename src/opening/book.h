// The opening book: a tree of positions from one start position, with the moves recorded at each and
// their results. A book lives in one arena that never frees (nodes and move arrays are 24-byte blocks
// carved in turn) and a node table with linear probing finds the node of any position.
#pragma once
#include <cstdint>
#include <string>

#include "board/board.h"
#include "shared/utility.h"

class CBook;
struct CBookNode;

// One recorded move, a 24-byte block in the arena.
struct CBookMove {
    static constexpr std::int8_t NOT_EVALUATED = static_cast<std::int8_t>(0x82);
    static constexpr std::uint16_t COUNT_MAX = 65534;

    std::uint8_t m_nKind;   // kind of the moving piece, 0..7
    std::uint8_t m_nFrom;   // from-square, 255 a drop
    std::uint8_t m_nTo;     // to-square
    std::uint8_t m_bNari;   // the piece is promoted after the move
    std::uint16_t m_nWin;   // games the mover won after it
    std::uint16_t m_nLose;  // games the mover lost after it
    std::uint8_t m_nFlag;   // 0 bad move, 1 preferred book move, 2 book move
    std::int8_t m_nEvalScore;  // search score / 10, -120..120; NOT_EVALUATED
    CBookNode* m_pChild;    // the position after the move

    int IsSame(const CBookMove& other) const
    {
        return m_nKind == other.m_nKind && m_nFrom == other.m_nFrom && m_nTo == other.m_nTo &&
               m_bNari == other.m_bNari;
    }
    // The move in the position: 1, or 0 with the invalid-move block logged when its piece is not there.
    int ToSST(CSST& sst, const CBoard& board) const;
};
static_assert(sizeof(CBookMove) == 24);

// One position, a 24-byte block in the arena.
struct CBookNode {
    std::uint64_t m_nHash;
    std::uint32_t m_nHand;     // the first player's MochigomaPack
    std::uint8_t m_nSide;      // side to move; 2 while the key is not set
    std::uint8_t m_nCapacity;  // slots of m_pMoves
    std::uint8_t m_nCount;     // moves in use
    CBookMove* m_pMoves;

    void Init();
    // Init with an array of 8 moves from the arena; 0, with no array, when it does not fit.
    int InitWithMoves(CBook& book);
    CBookMove* GetMove(int nIndex) const { return nIndex >= 0 && nIndex < m_nCount ? &m_pMoves[nIndex] : nullptr; }
    int GetCount() const { return m_nCount; }
    // Records one occurrence of a move of this node's position: nType 1 a win for the mover, 2 a loss,
    // 0 neither; a new entry takes its flag from the low byte of the move's m_nScore. Null when the
    // arena is full or the move cannot be made in the position.
    CBookMove* AddMove(CBook& book, CBoard& board, const CSST& sst, int nType);
    void SetKey(const CBoard& board)
    {
        m_nHash = board.m_nHash;
        m_nHand = board.MochigomaPack;
        m_nSide = board.m_nSide;
    }

    // The three ways of choosing a book move: by win rate (preferred moves favoured), at random with
    // preferred moves twice as likely, and at random among all moves with enough games. Each skips bad
    // moves and book moves without a win; null when no move qualifies. The random modes step the linear
    // congruential generator once when they choose.
    CBookMove* SelectByWinRate() const;
    CBookMove* SelectRandomPreferred() const;
    CBookMove* SelectRandom() const;
};
static_assert(sizeof(CBookNode) == 24);

class CBook {
public:
    static constexpr int BOOK_NUM = 12;
    static constexpr int TEMPORARY_NODE_NUM = 16384;  // the registration tool's temporary book
    static constexpr int DEPTH_MAX = 3000;            // longest line, as the longest game record
    static constexpr const char* HEADER = "TAVRINE BOOK VER3.0";
    static constexpr int HEADER_SIZE = 32;

    CBook();
    ~CBook();
    CBook(const CBook&) = delete;
    CBook& operator=(const CBook&) = delete;

    void Reset(int nIndex);
    // New arena and node table for about n nodes, with an empty root; 0 when they cannot be allocated.
    int Init(int n, int bTemporary);
    void Clear();
    void* Alloc(std::uint32_t nBytes);
    int GetNodeNum() const { return m_nNodeNum; }
    int GetHashUsage() const;
    int GetArenaUsage() const;
    // The node of a position, or null.
    CBookNode* FindNode(const CBoard& board) const;
    // The book display: logs the moves of the position's node and collects those worth playing into the
    // list (emptied first). 0 when the position is not in the book, 1 when its node has no moves, else 2.
    int ShowMoves(CSSTBase& list, const CBoard& board) const;
    // Enters a node under its key unless a node with that key is there; 0 when the table is full.
    int AddNode(CBookNode* pNode);

    // Reads a book file. The book changes only when the whole file is good; on failure it keeps what it
    // held and refuses to be saved until a later load succeeds or it is made anew. Every move is checked
    // in its position: a value out of range or a move that cannot be played there refuses the file.
    int Load(const std::string& path);
    // Why the last load failed, in words for the person using the program (with the byte of the file
    // where the damage was found, where there is one); empty after a good load and before any.
    const std::string& GetLoadError() const { return m_strLoadError; }
    // Writes the book through a temporary file; the old file stays until the new one is complete. On
    // failure *pError (when given) says why.
    int Save(const std::string& path, std::string* pError = nullptr);
    // The file image of the book (the bytes Save writes); 0 when a move does not convert.
    int SaveToBytes(std::string& bytes);
    // Sets up the start position of the book's index.
    int InitStartBoard(CBoard& board) const;
    bool IsLoadFailed() const { return m_bLoadFailed != 0; }

    int m_nTeaiIndex = 0;
    int m_nNodeNum = 0;
    CBookNode* m_pRoot = nullptr;
    std::uint32_t m_nArenaSize = 0;
    std::uint8_t* m_pArenaCur = nullptr;
    std::uint8_t* m_pArena = nullptr;
    std::uint32_t m_nHashSize = 0;
    std::uint32_t m_nHashUsed = 0;
    CBookNode** m_ppHash = nullptr;

private:
    void Free();
    void NewRoot();
    void Swap(CBook& other);
    int LoadNodes(const std::uint8_t* pData, std::size_t nSize, CBoard& board);
    bool IsSizedBySetting(int bTemporary) const;
    int Refuse(const std::string& reason);
    int RefuseFull();
    int m_bLoadFailed = 0;
    std::string m_strLoadError;
};

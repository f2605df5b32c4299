#include "opening/book.h"

#include "../eval/log_capture.h"
#include "board/board_text.h"
#include "platform/file_io.h"
#include "platform/system_info.h"
#include "shared/setting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

CSST Usi(const CBoard& board, const std::string& text)
{
    CSST sst;
    EXPECT_EQ(sst.SetFromUSI(text, board), 1) << text;
    return sst;
}

void Play(CBoard& board, const std::string& text)
{
    CSST sst = Usi(board, text);
    CBoardUndo undo;
    board.SaveUndo(undo);
    board.Move(sst, undo);
}

CBoard Start(int nIndex = 0)
{
    CBoard board{};
    if (nIndex == 0)
        board.InitHirate();
    else
        board.Init(GetTeaiBOD(nIndex));
    return board;
}

CBoard After(const std::vector<std::string>& line, int nIndex = 0)
{
    CBoard board = Start(nIndex);
    for (const auto& m : line)
        Play(board, m);
    return board;
}

// Enters a line of moves from the root, each with a result and the flag 2 (book move).
void AddLine(CBook& book, const std::vector<std::string>& line, int nType = 1)
{
    CBoard board = Start(book.m_nTeaiIndex);
    CBookNode* pNode = book.m_pRoot;
    for (const auto& m : line) {
        CSST sst = Usi(board, m);
        sst.m_nScore = 2;
        CBookMove* pMove = pNode->AddMove(book, board, sst, nType);
        ASSERT_NE(pMove, nullptr) << m;
        pNode = pMove->m_pChild;
        Play(board, m);
    }
}

std::string Header(const char* text = CBook::HEADER)
{
    std::string bytes(text);
    bytes.resize(CBook::HEADER_SIZE, '\0');
    return bytes;
}

std::string Le32(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A move record of the file: kind, from, to, promotion, flag, wins, losses, evaluation.
std::string Record(int kind, int from, int to, int nari = 0, int flag = 2, int win = 1, int lose = 0, int eval = 0x82)
{
    return {static_cast<char>(kind), static_cast<char>(from), static_cast<char>(to), static_cast<char>(nari),
            static_cast<char>(flag), static_cast<char>(win), static_cast<char>(win >> 8), static_cast<char>(lose),
            static_cast<char>(lose >> 8), static_cast<char>(eval)};
}

// A single line of file moves, each node with one move, the last node with none.
std::string LineFile(const std::vector<std::string>& records, int nCount = -1)
{
    std::string bytes = Header() + Le32(static_cast<std::uint32_t>(nCount < 0 ? records.size() + 1 : nCount));
    for (const auto& r : records)
        bytes += '\x01' + r;
    return bytes + '\0';
}

// Rook shuffles from the even game: 2h1h 8b9b 1h2h 9b8b ... as file records, n plies.
std::vector<std::string> RookShuffle(int n)
{
    const int moves[4][3] = {{KIND_HI, MakePos(2, 8), MakePos(1, 8)},
                             {KIND_HI, MakePos(8, 2), MakePos(9, 2)},
                             {KIND_HI, MakePos(1, 8), MakePos(2, 8)},
                             {KIND_HI, MakePos(9, 2), MakePos(8, 2)}};
    std::vector<std::string> records;
    for (int i = 0; i < n; i++)
        records.push_back(Record(moves[i % 4][0], moves[i % 4][1], moves[i % 4][2]));
    return records;
}

class BookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }

    // The test tree: a win line with a capture, a promotion, a drop and a move of a promoted piece,
    // and two orders of the same three moves.
    void BuildTree(CBook& book)
    {
        book.Reset(0);
        ASSERT_EQ(book.Init(100, 1), 1);
        AddLine(book, {"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"});
        AddLine(book, {"7g7f", "3c3d", "8h2b+", "4a3b", "2b3a"}, 2);
        AddLine(book, {"7g7f", "3c3d", "2g2f"}, 0);
        AddLine(book, {"2g2f", "3c3d", "7g7f"}, 2);
    }

    CLogCapture m_log;
    CTempDir m_dir;
};

}  // namespace

TEST_F(BookTest, SaveLoadSaveGivesTheSameBytes)
{
    CBook book;
    BuildTree(book);
    EXPECT_EQ(book.GetNodeNum(), 12);
    const std::string first = m_dir.Path("Book00.dat");
    ASSERT_EQ(book.Save(first), 1);

    CBook loaded;
    loaded.Reset(0);
    ASSERT_EQ(loaded.Load(first), 1) << m_log.Text();
    EXPECT_EQ(loaded.GetNodeNum(), book.GetNodeNum());
    ASSERT_EQ(loaded.Save(m_dir.Path("again.dat")), 1);
    EXPECT_EQ(m_dir.Read("again.dat"), m_dir.Read("Book00.dat"));

    // Every position of the tree is found again, with its moves and counts.
    EXPECT_EQ(loaded.FindNode(Start()), loaded.m_pRoot);
    for (const auto& line : std::vector<std::vector<std::string>>{{"7g7f"}, {"7g7f", "3c3d", "8h2b+"}, {"7g7f", "3c3d", "8h2b+", "4a3b"}}) {
        const CBoard board = After(line);
        const CBookNode* pOld = book.FindNode(board);
        const CBookNode* pNew = loaded.FindNode(board);
        ASSERT_NE(pOld, nullptr);
        ASSERT_NE(pNew, nullptr);
        ASSERT_EQ(pNew->GetCount(), pOld->GetCount());
        for (int i = 0; i < pOld->GetCount(); i++) {
            EXPECT_TRUE(pNew->GetMove(i)->IsSame(*pOld->GetMove(i)));
            EXPECT_EQ(pNew->GetMove(i)->m_nWin, pOld->GetMove(i)->m_nWin);
            EXPECT_EQ(pNew->GetMove(i)->m_nLose, pOld->GetMove(i)->m_nLose);
        }
    }
    // The horse's move is kept as "promoted after the move" and read back as a move of a promoted piece.
    CBoard board = After({"7g7f", "3c3d", "8h2b+", "4a3b"});
    const CBookMove* pHorse = loaded.FindNode(board)->GetMove(0);
    EXPECT_EQ(pHorse->m_bNari, 1);
    CSST sst;
    ASSERT_EQ(pHorse->ToSST(sst, board), 1);
    EXPECT_EQ(sst.m_bSrcNari, 1);
    EXPECT_EQ(sst.m_bAfterNari, 0);
    EXPECT_EQ(sst.m_nGetKind, KIND_GIN);
    EXPECT_EQ(sst.IsValid(board), 1);
}

TEST_F(BookTest, TranspositionsFindTheFirstNodeEntered)
{
    CBook book;
    BuildTree(book);
    const CBoard board = After({"7g7f", "3c3d", "2g2f"});
    const CBookNode* pFirst = book.m_pRoot->GetMove(0)->m_pChild->GetMove(0)->m_pChild->GetMove(1)->m_pChild;
    const CBookNode* pSecond = book.m_pRoot->GetMove(1)->m_pChild->GetMove(0)->m_pChild->GetMove(0)->m_pChild;
    EXPECT_NE(pFirst, pSecond);
    EXPECT_EQ(pFirst->m_nHash, pSecond->m_nHash);
    EXPECT_EQ(book.FindNode(board), pFirst);
    EXPECT_EQ(book.FindNode(After({"2g2f", "3c3d", "7g7f"})), pFirst);
    // Eleven nodes after the root, one of the two transposed ones outside the table; the root of a
    // book made in memory is not entered.
    EXPECT_EQ(book.m_nHashUsed, 10u);
    EXPECT_EQ(book.FindNode(Start()), nullptr);
    EXPECT_EQ(book.FindNode(After({"5g5f"})), nullptr);
}

TEST_F(BookTest, AddMoveCountsGrowsAndSaturates)
{
    CBook book;
    book.Reset(0);
    ASSERT_EQ(book.Init(0, 1), 1);
    CBoard board = Start();
    CBookNode* pRoot = book.m_pRoot;
    const CSST move = Usi(board, "7g7f");
    CBookMove* pFirst = pRoot->AddMove(book, board, move, 1);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pRoot->AddMove(book, board, move, 1), pFirst);
    EXPECT_EQ(pRoot->GetCount(), 1);
    EXPECT_EQ(pFirst->m_nWin, 2);
    EXPECT_EQ(pFirst->m_nLose, 0);
    EXPECT_EQ(pFirst->m_nEvalScore, CBookMove::NOT_EVALUATED);
    EXPECT_EQ(book.GetNodeNum(), 2);

    pFirst->m_nWin = 65534;
    pFirst->m_nLose = 65534;
    pRoot->AddMove(book, board, move, 1);
    pRoot->AddMove(book, board, move, 2);
    EXPECT_EQ(pFirst->m_nWin, 65534);
    EXPECT_EQ(pFirst->m_nLose, 65534);

    // Eight distinct moves fill the first array; the ninth moves them to a 16-slot array.
    for (const char* m : {"2g2f", "6g6f", "5g5f", "1g1f", "9g9f", "3g3f", "4g4f"})
        ASSERT_NE(pRoot->AddMove(book, board, Usi(board, m), 0), nullptr);
    const CBookMove* pOldArray = pRoot->m_pMoves;
    EXPECT_EQ(pRoot->m_nCapacity, 8);
    ASSERT_NE(pRoot->AddMove(book, board, Usi(board, "8g8f"), 0), nullptr);
    EXPECT_EQ(pRoot->m_nCapacity, 16);
    EXPECT_EQ(pRoot->GetCount(), 9);
    EXPECT_NE(pRoot->m_pMoves, pOldArray);
    EXPECT_EQ(pRoot->GetMove(0)->m_nWin, 65534);
    EXPECT_EQ(pRoot->GetMove(9), nullptr);

    // A move that is not legal in the position, or a flag the file does not know, is not entered.
    CSST illegal = Usi(board, "7g7f");
    illegal.m_nAfterPos = static_cast<std::uint8_t>(MakePos(7, 5));
    EXPECT_EQ(pRoot->AddMove(book, board, illegal, 1), nullptr);
    CSST badFlag = Usi(board, "2h3h");
    badFlag.m_nScore = 7;
    EXPECT_EQ(pRoot->AddMove(book, board, badFlag, 1), nullptr);
    EXPECT_EQ(pRoot->GetCount(), 9);
    EXPECT_EQ(m_log.Count("CBookNode::AddMove() 局面で指せない手は登録しない\r\n"), 2);
}

TEST_F(BookTest, ArenaRunningOutKeepsTheNodesMadeSoFar)
{
    CBook book;
    book.Reset(0);
    ASSERT_EQ(book.Init(0, 1), 1);
    EXPECT_EQ(book.m_nArenaSize, 48960u);
    EXPECT_EQ(book.m_nHashSize, 1500u);
    CBoard board = Start();
    CBookNode* pNode = book.m_pRoot;
    const char* shuffle[4] = {"2h1h", "8b9b", "1h2h", "9b8b"};
    int nAdded = 0;
    for (int i = 0; i < 2000; i++) {
        CBookMove* pMove = pNode->AddMove(book, board, Usi(board, shuffle[i % 4]), 1);
        if (pMove == nullptr)
            break;
        nAdded++;
        pNode = pMove->m_pChild;
        Play(board, shuffle[i % 4]);
    }
    EXPECT_GT(nAdded, 100);
    EXPECT_LT(nAdded, 2000);
    EXPECT_TRUE(m_log.Contains("      ... 指し手保存領域の"));
    EXPECT_EQ(book.GetNodeNum(), nAdded + 1);
    EXPECT_LE(book.GetArenaUsage(), 100);
    std::string bytes;
    EXPECT_EQ(book.SaveToBytes(bytes), 1);
}

TEST_F(BookTest, EmptyRootFileLoadsWithTheSizesOfItsCount)
{
    const std::string path = m_dir.Write("Book00.dat", Header() + Le32(0) + '\0');
    CBook book;
    book.Reset(0);
    ASSERT_EQ(book.Load(path), 1);
    EXPECT_EQ(book.m_nArenaSize, 48960u);
    EXPECT_EQ(book.m_nHashSize, 1500u);
    EXPECT_EQ(book.FindNode(Start()), book.m_pRoot);
    EXPECT_EQ(book.m_pRoot->GetCount(), 0);
    EXPECT_TRUE(m_log.Contains("定跡(0:平手)　登録局面数：0  領域使用率：0%  ハッシュ表使用率：0%\r\n----\r\n"));

    // A root without moves still takes moves afterwards.
    CBoard board = Start();
    EXPECT_NE(book.m_pRoot->AddMove(book, board, Usi(board, "7g7f"), 1), nullptr);
    EXPECT_EQ(book.m_pRoot->m_nCapacity, 8);
}

TEST_F(BookTest, BookSizeSettingSizesTheEvenGameBook)
{
    CSetting setting(m_dir.Path("none.ini"));
    setting.m_nBookSize = 4;
    CSetting* pPrevious = g_pSetting;
    g_pSetting = &setting;
    const std::string path = m_dir.Write("Book00.dat", Header() + Le32(1) + '\0');
    CBook even;
    even.Reset(0);
    EXPECT_EQ(even.Load(path), 1);
    CBook handicap;
    handicap.Reset(3);
    EXPECT_EQ(handicap.Load(path), 1);
    g_pSetting = pPrevious;
    EXPECT_EQ(even.m_nArenaSize, 4u << 20);
    EXPECT_EQ(even.m_nHashSize, 131072u);
    EXPECT_EQ(handicap.m_nArenaSize, static_cast<std::uint32_t>(1001 * 48 * 1.02));
    EXPECT_TRUE(m_log.Contains("定跡確保サイズ:4096KB ハッシュ表サイズ:1024KB\r\n"));
    EXPECT_NE(handicap.FindNode(Start(3)), nullptr);
    EXPECT_EQ(handicap.FindNode(Start(0)), nullptr);
}

// Eight pawn moves from the start, each followed by rook shuffles almost as deep as a book line may go:
// some 24,000 moves, which take a little more than 1 MB of arena.
std::string WideAndDeepFile()
{
    const int shuffle[4][2] = {{MakePos(8, 2), MakePos(9, 2)}, {MakePos(2, 8), MakePos(1, 8)},
                               {MakePos(9, 2), MakePos(8, 2)}, {MakePos(1, 8), MakePos(2, 8)}};
    constexpr int kLines = 8, kPlies = 2990;
    std::string bytes = Header() + Le32(1 + kLines * (kPlies + 1)) + static_cast<char>(kLines);
    for (int file : {1, 3, 4, 5, 6, 7, 8, 9})
        bytes += Record(KIND_FU, MakePos(file, 7), MakePos(file, 6));
    for (int line = 0; line < kLines; line++) {
        for (int ply = 0; ply < kPlies; ply++)
            bytes += '\x01' + Record(KIND_HI, shuffle[ply % 4][0], shuffle[ply % 4][1]);
        bytes += '\0';
    }
    return bytes;
}

// A BOOK_SIZE that the book cannot have is refused with the key named, and the book stays as it was;
// the size must also leave the machine the 256 MB the hash tables leave it, and hold the whole book.
TEST_F(BookTest, BookSizeThatCannotHoldTheBookIsRefusedWithItsReason)
{
    const std::string small = Header() + Le32(1) + '\0';
    const std::string large = WideAndDeepFile();
    struct Case {
        int nBookSize;
        std::uint64_t nMemoryMB;
        const std::string& bytes;
        const char* reason;  // empty: the book loads
    } const cases[] = {
        {100000, 16384, small,
         "BOOK_SIZE=100000が大きすぎて定跡の領域を確保できません（Tavrine.iniのBOOK_SIZEを小さくしてください）"},
        {4096, 16384, small, "BOOK_SIZE=4096が大きすぎて"},  // one byte past what the arena can address
        {36, 300, small, "BOOK_SIZE=36が大きすぎて"},         // 45 MB with the table: 1 MB short of leaving 256
        {35, 300, small, ""},
        {1, 16384, large, "BOOK_SIZE=1では定跡が入りきりません（Tavrine.iniのBOOK_SIZEを大きくしてください）"},
        {2, 16384, large, ""},
    };
    CSetting setting(m_dir.Path("none.ini"));
    CSetting* pPrevious = g_pSetting;
    g_pSetting = &setting;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBookSize);
        SystemFacts facts;
        facts.nPhysicalMemoryMB = c.nMemoryMB;
        SetSystemFactsOverride(facts);
        setting.m_nBookSize = c.nBookSize;
        CBook book;
        book.Reset(0);
        EXPECT_EQ(book.Load(m_dir.Write("Book00.dat", c.bytes)), *c.reason == '\0' ? 1 : 0);
        EXPECT_EQ(book.GetLoadError().rfind(c.reason, 0), 0u) << book.GetLoadError();
        EXPECT_EQ(book.m_pArena == nullptr, *c.reason != '\0');
    }
    SetSystemFactsOverride(std::nullopt);
    g_pSetting = pPrevious;
}

TEST_F(BookTest, MalformedFilesAreRejectedAndTheBookKept)
{
    const int p77 = MakePos(7, 7), p76 = MakePos(7, 6), p75 = MakePos(7, 5);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // in the log
        const char* reason;   // GetLoadError, for the person
    };
    std::string moveWithoutChild = Header() + Le32(2) + '\x01' + Record(KIND_FU, p77, p76);
    std::string twoMovesOneRecord = Header() + Le32(2) + '\x02' + Record(KIND_FU, p77, p76);
    const char* const kBadMove = "CBook::LoadNodes() 定跡ファイルの指し手が不正";
    const char* const kNoMove = "CBook::LoadNodes() 局面で指せない手が登録されている";
    // 7g7f 3c3d 8h2b+ 4a3b, then the horse back to a bishop on 1a: the fifth record, at 38 + 4 * 11.
    const std::vector<std::string> unpromotion = {
        Record(KIND_FU, p77, p76), Record(KIND_FU, MakePos(3, 3), MakePos(3, 4)),
        Record(KIND_KAKU, MakePos(8, 8), MakePos(2, 2), 1), Record(KIND_KIN, MakePos(4, 1), MakePos(3, 2)),
        Record(KIND_KAKU, MakePos(2, 2), MakePos(1, 1), 0)};
    const Case cases[] = {
        {"short header", std::string("TAVRINE"), "      ... 読めません\r\n", "ファイルが短すぎます（7バイト）"},
        {"other version", Header("TAVRINE BOOK VER3.1") + Le32(1) + '\0', "      ... 定跡ファイルフォーマットが異なります\r\n",
         "定跡ファイルの形式ではありません（先頭が\"TAVRINE BOOK VER3.1\"）"},
        {"no terminator in the header", std::string(32, 'T') + Le32(1) + '\0',
         "      ... 定跡ファイルフォーマットが異なります\r\n", "定跡ファイルの形式ではありません"},
        {"no node count", Header(), "      ... 読めません\r\n", "ファイルが短すぎます（32バイト）"},
        {"negative node count", Header() + Le32(0xFFFFFFFFu) + '\0', "CBook::Load() 定跡ファイルのエントリー数が不正\r\n",
         "登録局面数(-1)がファイルの大きさと合いません"},
        {"node count beyond the file", Header() + Le32(0x7FFFFFFFu) + '\0',
         "CBook::Load() 定跡ファイルのエントリー数が不正\r\n", "登録局面数(2147483647)がファイルの大きさと合いません"},
        {"no root record", Header() + Le32(1), "CBook::LoadNodes() 定跡ファイルが途中で終わっている\r\n",
         "ファイルが途中で終わっています（36バイトで切れています）"},
        {"fewer move records than counted", twoMovesOneRecord, "CBook::LoadNodes() 定跡ファイルが途中で終わっている\r\n",
         "ファイルが途中で終わっています（47バイトで切れています）"},
        {"a move without its child", moveWithoutChild, "CBook::LoadNodes() 定跡ファイルが途中で終わっている\r\n",
         "ファイルが途中で終わっています（47バイトで切れています）"},
        {"piece kind 9", LineFile({Record(9, p77, p76)}), kBadMove, "38バイト目の指し手の駒の種類が範囲外です"},
        {"to-square on the wall", LineFile({Record(KIND_FU, p77, 0)}), kBadMove, "38バイト目の指し手の移動先が範囲外です"},
        {"from-square beyond the board", LineFile({Record(KIND_FU, 250, p76)}), kBadMove,
         "38バイト目の指し手の移動元が範囲外です"},
        {"promotion byte 2", LineFile({Record(KIND_FU, p77, p76, 2)}), kBadMove, "38バイト目の指し手の成りが範囲外です"},
        {"flag 3", LineFile({Record(KIND_FU, p77, p76, 0, 3)}), kBadMove, "38バイト目の指し手の種別が範囲外です"},
        {"wins past the saturation", LineFile({Record(KIND_FU, p77, p76, 0, 2, 65535)}), kBadMove,
         "38バイト目の指し手の勝数が範囲外です"},
        {"losses past the saturation", LineFile({Record(KIND_FU, p77, p76, 0, 2, 1, 65535)}), kBadMove,
         "38バイト目の指し手の敗数が範囲外です"},
        {"evaluation 121", LineFile({Record(KIND_FU, p77, p76, 0, 2, 1, 0, 121)}), kBadMove,
         "38バイト目の指し手の評価値が範囲外です"},
        {"evaluation -121", LineFile({Record(KIND_FU, p77, p76, 0, 2, 1, 0, 0x87)}), kBadMove,
         "38バイト目の指し手の評価値が範囲外です"},
        {"no piece on the from-square", LineFile({Record(KIND_FU, MakePos(5, 5), MakePos(5, 4))}),
         "    LoadNode(): 指し手変換エラー\r\n", "38バイト目の指し手の駒が局面にありません"},
        {"another kind on the from-square", LineFile({Record(KIND_KIN, p77, p76)}), "    LoadNode(): 指し手変換エラー\r\n",
         "38バイト目の指し手の駒が局面にありません"},
        {"a drop without the piece in hand", LineFile({Record(KIND_FU, 255, MakePos(5, 5))}),
         "    LoadNode(): 指し手変換エラー\r\n", "38バイト目の指し手の駒が局面にありません"},
        {"a pawn moving two squares", LineFile({Record(KIND_FU, p77, p75)}), kNoMove,
         "38バイト目の指し手が局面で指せません"},
        {"the second player moving first", LineFile({Record(KIND_FU, MakePos(3, 3), MakePos(3, 4))}), kNoMove,
         "38バイト目の指し手が局面で指せません"},
        {"a promotion outside the zone", LineFile({Record(KIND_FU, p77, p76, 1)}), kNoMove,
         "38バイト目の指し手が局面で指せません"},
        {"a promoted piece turned back", LineFile(unpromotion), kNoMove, "82バイト目の指し手が局面で指せません"},
        {"bytes after the tree", LineFile({Record(KIND_FU, p77, p76)}) + "xyz",
         "CBook::LoadNodes() 定跡ファイルの末尾に余分なデータがある\r\n", "49バイト目から後に余分なデータがあります"},
        {"a line deeper than any record", LineFile(RookShuffle(CBook::DEPTH_MAX + 1)),
         "CBook::WalkTree() 定跡の手順が長すぎる\r\n", "手順が3000手より長い定跡があります"},
        {"a node count too small for the tree", LineFile(RookShuffle(1200), 0),
         "      ... 指し手保存領域の確保時にエラー\r\n", "登録局面数(0)が定跡の局面より少なく、定跡が入りきりません"},
    };

    // The book holds a good tree before every bad load and must still hold it afterwards.
    CBook good;
    BuildTree(good);
    const std::string goodPath = m_dir.Path("good.dat");
    ASSERT_EQ(good.Save(goodPath), 1);
    const std::string goodBytes = m_dir.Read("good.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBook book;
        book.Reset(0);
        ASSERT_EQ(book.Load(goodPath), 1);
        EXPECT_EQ(book.GetLoadError(), "");
        const int before = m_log.Count(c.message);
        EXPECT_EQ(book.Load(m_dir.Write("bad.dat", c.bytes)), 0);
        EXPECT_EQ(m_log.Count(c.message), before + 1) << m_log.Text().substr(m_log.Text().size() > 1500 ? m_log.Text().size() - 1500 : 0);
        EXPECT_EQ(book.GetLoadError().rfind(c.reason, 0), 0u) << book.GetLoadError();
        EXPECT_EQ(book.GetNodeNum(), good.GetNodeNum());
        EXPECT_NE(book.FindNode(After({"7g7f", "3c3d", "8h2b+", "3a2b"})), nullptr);
        // Saving after a failed load would lose what the file holds beyond what was read.
        EXPECT_EQ(book.Save(goodPath), 0);
        EXPECT_EQ(m_dir.Read("good.dat"), goodBytes);
    }
    EXPECT_TRUE(m_log.Contains("CBook::Save() 読み込みに失敗した定跡は保存しない\r\n"));

    // A missing file, and a fresh book after a bad header: no arena, nothing found.
    CBook book;
    book.Reset(0);
    EXPECT_EQ(book.Load(m_dir.Path("missing.dat")), 0);
    EXPECT_TRUE(m_log.Contains("      ... ファイルが開けません\r\n"));
    EXPECT_EQ(book.GetLoadError(), "ファイルがありません");
    EXPECT_EQ(book.Load(m_dir.Write("bad.dat", Header("TAVRINE BOOK VER2.0") + Le32(1) + '\0')), 0);
    EXPECT_EQ(book.m_pArena, nullptr);
    EXPECT_EQ(book.FindNode(Start()), nullptr);
    EXPECT_EQ(book.Save(m_dir.Path("out.dat")), 0);
}

// Damage anywhere in a book: each byte of the shipped even-game book flipped in turn. A file either loads
// as exactly what it says (saved again it gives its bytes back, the header's padding aside) or is
// refused with a reason for the person; nothing in between.
TEST_F(BookTest, AFlippedByteLoadsAsWrittenOrIsRefusedWithAReason)
{
    std::string shipped;
    ASSERT_TRUE(ReadFileBytes(GetDataPath("Book00.dat"), shipped));
    const std::string header = Header();
    const std::string path = m_dir.Write("Book00.dat", shipped);
    // The byte is changed in place: rewriting the whole file each time would cost a flush on some file systems.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    for (std::size_t nOffset = 0; nOffset < shipped.size(); nOffset++) {
        std::string bytes = shipped;
        bytes[nOffset] = static_cast<char>(bytes[nOffset] ^ 0xFF);
        file.seekp(static_cast<std::streamoff>(nOffset));
        file.put(bytes[nOffset]);
        if (nOffset > 0) {
            file.seekp(static_cast<std::streamoff>(nOffset - 1));
            file.put(shipped[nOffset - 1]);
        }
        file.flush();
        CBook book;
        book.Reset(0);
        if (book.Load(path) == 0) {
            EXPECT_NE(book.GetLoadError(), "") << "byte " << nOffset;
            continue;
        }
        std::string saved;
        ASSERT_EQ(book.SaveToBytes(saved), 1) << "byte " << nOffset;
        bytes.replace(0, header.size(), header);
        EXPECT_EQ(saved, bytes) << "byte " << nOffset;
    }
}

TEST_F(BookTest, FailedSavesLeaveTheOldFile)
{
    CBook book;
    BuildTree(book);
    const std::string path = m_dir.Path("Book00.dat");
    ASSERT_EQ(book.Save(path), 1);
    const std::string before = m_dir.Read("Book00.dat");

    // A move that no longer converts stops the save before anything is written.
    CBookMove* pMove = book.m_pRoot->GetMove(0)->m_pChild->GetMove(0);
    const std::uint8_t from = pMove->m_nFrom;
    pMove->m_nFrom = static_cast<std::uint8_t>(MakePos(5, 5));
    EXPECT_EQ(book.Save(path), 0);
    EXPECT_TRUE(m_log.Contains("    SaveNode(): 指し手変換エラー\r\n"));
    EXPECT_TRUE(m_log.Contains("  指定場所に駒が無い\r\n"));
    EXPECT_EQ(m_dir.Read("Book00.dat"), before);
    pMove->m_nFrom = from;

    EXPECT_EQ(book.Save(m_dir.Path("no-such-folder/Book00.dat")), 0);
    EXPECT_TRUE(m_log.Contains("      ... 書き込めません\r\n"));

    // Cleared, the book saves as an empty book.
    book.Clear();
    EXPECT_EQ(book.GetNodeNum(), 1);
    EXPECT_EQ(book.FindNode(Start()), nullptr);
    ASSERT_EQ(book.Save(path), 1);
    EXPECT_EQ(m_dir.Read("Book00.dat"), Header() + Le32(1) + '\0');
}

TEST_F(BookTest, ToSSTReportsAMissingPiece)
{
    const CBoard board = Start();
    struct Case {
        CBookMove move;
        const char* reason;
    };
    const Case cases[] = {
        {{KIND_FU, 255, static_cast<std::uint8_t>(MakePos(5, 5)), 0, 1, 0, 2, 0, nullptr}, "  持ち駒が見つからなかった\r\n"},
        {{KIND_FU, static_cast<std::uint8_t>(MakePos(5, 5)), static_cast<std::uint8_t>(MakePos(5, 4)), 0, 1, 0, 2, 0, nullptr},
         "  指定場所に駒が無い\r\n"},
        {{KIND_KIN, static_cast<std::uint8_t>(MakePos(7, 7)), static_cast<std::uint8_t>(MakePos(7, 6)), 0, 1, 0, 2, 0, nullptr},
         "  指定場所に目的の駒が無い\r\n"},
        {{KIND_FU, 0, 0, 0, 1, 0, 2, 0, nullptr}, "  CBookMove::ToSST() 駒の種類か升目が範囲外\r\n"},
    };
    for (const Case& c : cases) {
        CSST sst;
        EXPECT_EQ(c.move.ToSST(sst, board), 0) << c.reason;
        EXPECT_TRUE(m_log.Contains(c.reason)) << c.reason;
    }
    EXPECT_TRUE(m_log.Contains("  ＊＊＊　定跡に無効な指し手が登録されていた　＊＊＊\r\n"));
    EXPECT_TRUE(m_log.Contains("  ＊＊＊　定跡に無効な指し手が登録されていた  ＊＊＊\r\n"));

    const CBookMove pawn{KIND_FU, static_cast<std::uint8_t>(MakePos(7, 7)), static_cast<std::uint8_t>(MakePos(7, 6)), 0, 3, 0, 1, 0, nullptr};
    CSST sst;
    ASSERT_EQ(pawn.ToSST(sst, board), 1);
    EXPECT_EQ(sst.m_nSrcOwner, 0);
    EXPECT_EQ(sst.m_nGetIndex, NO_INDEX);
    EXPECT_EQ(sst.m_nScore, 1);
}

TEST_F(BookTest, TheBuiltBooksLoadAndTheEvenGameBookAnswersTheStart)
{
    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        char name[16];
        std::snprintf(name, sizeof(name), "Book%02d.dat", i);
        SCOPED_TRACE(name);
        CBook book;
        book.Reset(i);
        ASSERT_EQ(book.Load(GetDataPath(name)), 1);
        const CBookNode* pStart = book.FindNode(Start(i));
        ASSERT_NE(pStart, nullptr);
        // Our own lines: preferred moves without game counts, so the engine plays them from the start.
        for (int k = 0; k < pStart->GetCount(); k++) {
            EXPECT_EQ(pStart->GetMove(k)->m_nFlag, 1);
            EXPECT_EQ(pStart->GetMove(k)->m_nWin + pStart->GetMove(k)->m_nLose, 0);
        }
        if (i == TEAI_HIRATE) {
            EXPECT_GE(pStart->GetCount(), 2);
            EXPECT_NE(pStart->SelectByWinRate(), nullptr);
        }
    }
}

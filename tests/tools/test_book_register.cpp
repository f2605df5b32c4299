// The opening-book registration on folders that each test makes under a temporary root: book lines
// (KIF, KI2) with their flags, whole games with their counts, refused files with their reasons, the
// output files reloaded, and the program's own book files left alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "../eval/log_capture.h"
#include "../platform/temp_dir.h"
#include "book_test_util.h"
#include "platform/file_io.h"
#include "tools/book_register.h"

namespace {

const std::string kHead = "手合割：平手\n手数----指手---------消費時間--\n";

class BookRegisterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitHashKeyTable(); }

    std::string Root() const
    {
        const std::string path = m_Dir.Path("");
        return path.substr(0, path.size() - 1);
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(m_Dir.Path(name)).parent_path());
        m_Dir.Write(name, text);
    }
    CBookRegisterTally Run()
    {
        LoadBooksOfRoot(m_Books, Root());
        CBookRegisterHooks hooks;
        hooks.m_fnMessageBox = [this](const std::string& text) { m_Messages.push_back(text); };
        return RegisterAllBooks(m_Books, Root(), hooks);
    }
    static std::string BookName(int nIndex, const char* szSuffix)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Data/Book%02d%s.dat", nIndex, szSuffix);
        return name;
    }
    // A written output file, loaded again.
    void Reload(int nIndex, CBook& book) const
    {
        book.Reset(nIndex);
        ASSERT_TRUE(book.Load(m_Dir.Path(BookName(nIndex, "_")))) << nIndex;
    }

    CTempDir m_Dir;
    CLogCapture m_Log;
    CBook m_Books[CBook::BOOK_NUM];
    std::vector<std::string> m_Messages;
};

CBookMove* Entry(const CBook& book, const std::string& before, const std::string& usi)
{
    const CBoard board = BoardAfter(book, before);
    CBookNode* pNode = book.FindNode(board);
    CSST sst;
    if (pNode == nullptr || !sst.SetFromUSI(usi, board))
        return nullptr;
    for (int i = 0; i < pNode->GetCount(); i++) {
        CBookMove* pMove = pNode->GetMove(i);
        if (pMove->m_nFrom == sst.m_nSrcPos && pMove->m_nTo == sst.m_nAfterPos && pMove->m_nKind == sst.m_nSrcKind)
            return pMove;
    }
    return nullptr;
}

struct EntryRow {
    const char* szBefore;
    const char* szMove;
    int nFlag;
    int nWin;
    int nLose;
};

void ExpectEntries(const CBook& book, std::initializer_list<EntryRow> rows)
{
    for (const EntryRow& row : rows) {
        SCOPED_TRACE(std::string(row.szBefore) + " | " + row.szMove);
        const CBookMove* pMove = Entry(book, row.szBefore, row.szMove);
        ASSERT_NE(pMove, nullptr);
        EXPECT_EQ(pMove->m_nFlag, row.nFlag);
        EXPECT_EQ(pMove->m_nWin, row.nWin);
        EXPECT_EQ(pMove->m_nLose, row.nLose);
    }
}

}  // namespace

TEST_F(BookRegisterTest, LinesAndGamesEnterTheWrittenBooks)
{
    // The program's book 00 already holds 7六歩 and 3四歩 as book moves from games, near full counts.
    {
        CBook book;
        book.Reset(0);
        ASSERT_TRUE(book.Init(100, 1));
        CBoard board = BoardAfter(book, "");
        book.m_pRoot->SetKey(board);
        book.AddNode(book.m_pRoot);
        CSST sst;
        ASSERT_TRUE(sst.SetFromUSI("7g7f", board));
        sst.m_nScore = 2;
        CBookMove* pFirst = book.m_pRoot->AddMove(book, board, sst, 0);
        ASSERT_NE(pFirst, nullptr);
        pFirst->m_nWin = 3;
        pFirst->m_nLose = 65534;
        board = BoardAfter(book, "7g7f");
        ASSERT_TRUE(sst.SetFromUSI("3c3d", board));
        sst.m_nScore = 2;
        CBookMove* pReply = pFirst->m_pChild->AddMove(book, board, sst, 0);
        ASSERT_NE(pReply, nullptr);
        pReply->m_nWin = 65533;
        std::filesystem::create_directories(m_Dir.Path("Data"));
        ASSERT_TRUE(book.Save(m_Dir.Path(BookName(0, ""))));
    }
    const std::string original = m_Dir.Read(BookName(0, ""));

    const std::string kaku = "手合割：角落ち\n手数----指手---------消費時間--\n   1 ３四歩(33)\n   2 ７六歩(77)\n";
    Write("BOOK00_1/a_main.KIF", kHead + "   1 ７六歩(77)\n   2 ３四歩(33)\n   3 ２六歩(27)\n"
                                         "変化：3手\n   3 ６六歩(67)\n*悪手\n");
    Write("BOOK00_1/b_lower.kif", kHead + "   1 ２六歩(27)\n   2 ８四歩(83)\n");
    Write("BOOK00_1/c_opening.ki2", "先手：甲\n後手：乙\n▲７六歩　△８四歩\n");
    Write("BOOK00_1/d_line.KIX", kHead + "   1 ７六歩(77)\n");
    Write("BOOK00_1/e_kaku.kif", kaku);
    Write("BOOK00_1/f_bad.kif", kHead + "   1 ７五歩(77)\n");
    Write("BOOK00_1/notes.txt", "not a book line");
    Write("BOOK03_1/e_kaku.kif", kaku);
    // Games: the second player wins by resignation; a game without a result; a handicap game; no record.
    Write("BOOK00_2/g1.csa", "V2.2\nPI\n+\n+7776FU\n-3334FU\n+2726FU\n-8384FU\n%TORYO\n");
    Write("BOOK00_2/g2.kif", kHead + "   1 ７六歩(77)\n   2 ８四歩(83)\n   3 ２六歩(27)\n");
    Write("BOOK00_2/g3.txt", "text");
    Write("BOOK00_2/g4.kif", kaku);

    const CBookRegisterTally tally = Run();
    EXPECT_EQ(tally.m_nFilesRegistered, 6);
    EXPECT_EQ(tally.m_nFilesFailed, 5);
    EXPECT_EQ(tally.m_nSaved, CBook::BOOK_NUM + 1);

    CBook book00;
    Reload(0, book00);
    ExpectEntries(book00, {
                              // In the book before: flags and evaluation kept, counts saturating.
                              {"", "7g7f", 2, 3, 65534},
                              {"7g7f", "3c3d", 2, 65534, 0},
                              // From the lines: preferred or, where marked, bad; counted by the game after.
                              {"7g7f 3c3d", "2g2f", 1, 0, 1},
                              {"7g7f 3c3d", "6g6f", 0, 0, 0},
                              {"", "2g2f", 1, 0, 0},
                              {"2g2f", "8c8d", 1, 0, 0},
                              {"7g7f", "8c8d", 1, 0, 0},
                              // From the games only: book moves, a win for the winner's move, none unknown.
                              {"7g7f 3c3d 2g2f", "8c8d", 2, 1, 0},
                              {"7g7f 8c8d", "2g2f", 2, 0, 0},
                          });
    CBook book03;
    Reload(3, book03);
    ExpectEntries(book03, {{"", "3c3d", 1, 0, 0}, {"3c3d", "7g7f", 1, 0, 0}});
    CBook book01;
    Reload(1, book01);
    EXPECT_EQ(book01.GetNodeNum(), 1);
    EXPECT_EQ(m_Dir.Read(BookName(0, "")), original) << "the loaded book file is never written";

    const std::string log = m_Log.Text();
    for (const char* szLine : {"対象ファイル数：6\r\n", "      ... 不明な拡張子:[KIX]\r\n", "      ... 不明な拡張子:[TXT]\r\n",
                               "      ... 開始局面が合っていません\r\n", "　... 平手ではない\r\n",
                               "      ... 読み込みに失敗しました。棋譜ファイル内容に問題があります。\r\n",
                               " [後手勝ち]\r\n", " [不明]\r\n", " [不明] "})
        EXPECT_NE(log.find(szLine), std::string::npos) << szLine;
    EXPECT_EQ(m_Log.Count("      ... 読み込み失敗\r\n"), 5);
    // The variation of a_main.KIF is registered: no warning that variations are not read.
    EXPECT_EQ(log.find("分岐棋譜には対応していません"), std::string::npos);
    EXPECT_LT(log.find("定跡の登録 定跡:11 [九枚落ち]"), log.find("定跡の登録 定跡:00 [平手]"));
    EXPECT_LT(log.find("定跡の登録 定跡:01 [香落ち]"), log.find("定跡の登録 定跡:11 [九枚落ち]"));
}

TEST_F(BookRegisterTest, AnEmptyRootStillWritesEveryBook)
{
    const CBookRegisterTally tally = Run();
    EXPECT_EQ(tally.m_nFilesRegistered, 0);
    EXPECT_EQ(tally.m_nSaved, CBook::BOOK_NUM + 1);
    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        CBook book;
        Reload(i, book);
        EXPECT_EQ(book.GetNodeNum(), 1);
    }
    const std::string rule = std::string(57, '-') + "\r\n";
    const std::string expected = "\r\n" + std::string(57, '=') + "\r\n定跡の登録 定跡:01 [香落ち]\r\n\r\n" + rule +
                                 "定跡KIFファイルの読み込みを開始します\r\nMODE_1:定跡を登録します。\r\n対象フォルダ：" + Root() +
                                 "/BOOK01_1\r\n対象ファイル数：0\r\n定跡用空き領域：0MB\r\n\r\n定跡ファイルの読み込みが終了しました\r\n"
                                 "定跡(1:香落ち)　登録局面数：1  領域使用率：0%  ハッシュ表使用率：0%\r\n" +
                                 rule + "定跡ファイルをセーブします [" + Root() + "/Data/Book01_.dat]\r\n";
    const std::string log = m_Log.Text();
    EXPECT_NE(log.find(expected), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find("MODE_2:棋譜から手順を抽出します(序盤のみ)\r\n対象フォルダ：" + Root() + "/BOOK00_2\r\n"),
              std::string::npos);
}

// An output book that cannot be written is a failed save with its reason; the thing in its place stays.
TEST_F(BookRegisterTest, AnUnwritableOutputIsAFailedSaveWithItsReason)
{
    std::filesystem::create_directories(m_Dir.Path(BookName(5, "_")));  // a folder where Book05_.dat goes
    const CBookRegisterTally tally = Run();
    EXPECT_EQ(tally.m_nSaved, CBook::BOOK_NUM);
    EXPECT_EQ(tally.m_nSaveFailed, 1);
    ASSERT_EQ(tally.m_SaveErrors.size(), 1u);
    EXPECT_EQ(tally.m_SaveErrors[0], m_Dir.Path(BookName(5, "_")) + ": not a regular file");
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.Path(BookName(5, "_"))));
    EXPECT_TRUE(m_Log.Contains("      ... 書き込めません\r\n      ... " + m_Dir.Path(BookName(5, "_")) +
                               ": not a regular file\r\n"));
}

TEST_F(BookRegisterTest, AFolderTooBigForTheBookIsSkipped)
{
    // An empty handicap book has room for 48,960 bytes: nine files fit, ten do not. Book 00 is sized by
    // BOOK_SIZE (here the same empty size): its message gives the BOOK_SIZE in MB that would hold the folder.
    for (int i = 0; i < 10; i++)
        Write("BOOK02_1/line" + std::to_string(i) + ".kif", "");
    Write("BOOK05_1/line.kif", "手合割：飛香落ち\n手数----指手---------消費時間--\n   1 ３四歩(33)\n");
    for (int i = 0; i < 8; i++)
        Write("BOOK05_1/more" + std::to_string(i) + ".kif", "");
    for (int i = 0; i < 250; i++)
        Write("BOOK00_1/line" + std::to_string(i) + ".kif", "");
    const CBookRegisterTally tally = Run();
    const std::string handicap = "定跡用の領域が足りません 定跡02の空き47KBに対し10件で49KB以上必要です(この定跡の"
                                 "領域は読み込んだ定跡ファイルの局面数で決まり、BOOK_SIZEでは増えません)\r\n";
    const std::string even = "定跡用の領域が足りません Tavrine.iniのBOOK_SIZEを増やしてください(2MB以上必要)\r\n";
    EXPECT_EQ(m_Messages, (std::vector<std::string>{handicap, even}));
    EXPECT_EQ(m_Log.Count(handicap), 1);
    EXPECT_EQ(tally.m_nFoldersSkipped, 2);
    EXPECT_EQ(tally.m_SkippedFolders, (std::vector<std::string>{Root() + "/BOOK02_1", Root() + "/BOOK00_1"}));
    EXPECT_EQ(tally.m_nFilesRegistered, 1);
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path(BookName(2, "_"))));
    EXPECT_TRUE(std::filesystem::exists(m_Dir.Path(BookName(5, "_"))));
    // Book 00 is still saved for its game folder (none here); book 02 is the one file not written.
    EXPECT_EQ(tally.m_SavedFiles.size(), 11u);
}

// The "定跡" menu of the board view over the engine: the questions answered No change nothing, clearing,
// saving to and reloading from the view's data folder, the refusal during a game, and the book evaluation
// of book 00 run by the tool worker to its end message.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>
#include <filesystem>
#include <vector>

#include "../tools/book_test_util.h"
#include "app/command_ids.h"
#include "board/movegen.h"
#include "search/engine_data.h"
#include "shared/setting.h"
#include "view_engine_fixture.h"

namespace {

// Answers every message box the code under test opens with a chosen button (a box without it: OK),
// keeping its text.
class CBoxAnswer {
public:
    CBoxAnswer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox == nullptr)
                return;
            m_Texts.push_back(pBox->text().toStdString());
            QAbstractButton* pButton = pBox->button(m_Answer);
            if (pButton == nullptr)
                pButton = pBox->button(QMessageBox::Ok);
            if (pButton != nullptr)
                pButton->click();
            else
                pBox->accept();
        });
        m_timer.start(5);
    }
    QMessageBox::StandardButton m_Answer = QMessageBox::No;
    std::vector<std::string> m_Texts;

private:
    QTimer m_timer;
};

// The view over the engine (one search thread, small tables, its books not loaded), book 00 holding
// 7六歩 registered from games without an evaluation and 3四歩 a preferred move below it.
class ViewBookTest : public CViewEngineFixture {
protected:
    ViewBookTest()
    {
        g_pEngineData->ResetBooks();  // each book with its own index, as the program's
        EXPECT_TRUE(StartEvenBook(Book()));
        EXPECT_NE(AddBookMove(Book(), "", "7g7f", 2), nullptr);
        EXPECT_NE(AddBookMove(Book(), "7g7f", "3c3d", 1), nullptr);
    }

    static CBook& Book() { return g_pEngineData->m_Book[0]; }
    static int RootMoves() { return Book().m_pRoot ? Book().m_pRoot->GetCount() : 0; }
    static std::int8_t FirstEval() { return Book().m_pRoot->GetMove(0)->m_nEvalScore; }
    void Trigger(int nId) const { m_pView->GetCommandAction(nId)->trigger(); }
    bool IsEnabled(int nId) const
    {
        m_pView->UpdateStudyCommandStates();
        return m_pView->GetCommandAction(nId)->isEnabled();
    }
    // A command whose work runs in the tool worker: it is greyed when the handler has returned (the work
    // is not done inside it) and enabled again once the end has reached the window.
    bool RunBookJob(int nId)
    {
        Trigger(nId);
        EXPECT_FALSE(IsEnabled(nId)) << nId;
        return PumpUntil([&] { return IsEnabled(nId); });
    }
    CBoxAnswer m_Answer;
};

const char* const kSetEvalQuestion = "BOOK00_2から登録した定跡に対して評価値をセットします。\n続行しますか？";
const char* const kEndText = "定跡の評価が終了しました。定跡を保存して、Tavrineを再起動して下さい。";

}  // namespace

TEST_F(ViewBookTest, QuestionsAnsweredNoChangeNothing)
{
    const std::string log = m_log.GetText();
    for (const int nId : {ID_BOOK_SET_EVAL, ID_BOOK_CLEAR, ID_BOOK_SAVE}) {
        SCOPED_TRACE(nId);
        Trigger(nId);
        EXPECT_EQ(m_Answer.m_Texts.size(), 1u);
        m_Answer.m_Texts.clear();
        EXPECT_EQ(m_log.GetText(), log);
        EXPECT_EQ(RootMoves(), 1);
        EXPECT_EQ(FirstEval(), CBookMove::NOT_EVALUATED);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("Book00.dat")));
}

TEST_F(ViewBookTest, SaveClearAndReloadUseTheDataFolder)
{
    m_Answer.m_Answer = QMessageBox::Yes;
    ASSERT_TRUE(RunBookJob(ID_BOOK_SAVE));
    ASSERT_TRUE(std::filesystem::exists(m_dir.Path("Book00.dat")));

    Trigger(ID_BOOK_CLEAR);
    EXPECT_EQ(RootMoves(), 0);
    EXPECT_TRUE(Logged("メモリ上の定跡データをクリアしました。（定跡ファイルは変更していません）", 0x000000));

    ASSERT_TRUE(RunBookJob(ID_BOOK_RELOAD));
    ASSERT_EQ(RootMoves(), 1);
    EXPECT_EQ(Book().m_pRoot->GetMove(0)->m_pChild->GetCount(), 1);

    // During a game the books stay as they are and the person is told, with no question asked.
    m_pDoc->m_nGameStatus = GAME_STATUS_WAIT_INPUT;
    m_Answer.m_Texts.clear();
    for (const int nId : {ID_BOOK_CLEAR, ID_BOOK_RELOAD, ID_BOOK_REGISTER, ID_BOOK_SET_EVAL}) {
        SCOPED_TRACE(nId);
        Trigger(nId);
        EXPECT_EQ(RootMoves(), 1);
    }
    EXPECT_EQ(m_Answer.m_Texts, std::vector<std::string>(4, "探索中・対局中は定跡を変更できません。"));
    m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
}

// A book of some tens of thousands of nodes, saved and reloaded while a timer of the event loop ticks:
// the window goes on while the worker reads and writes (the longest pause between ticks is reported).
TEST_F(ViewBookTest, ALargeBookIsSavedAndReloadedWhileTheWindowGoesOn)
{
    CBook& book = Book();
    book.Reset(0);
    ASSERT_TRUE(book.Init(600000, 1));
    CBoard start{};
    ASSERT_TRUE(start.InitHirate());
    book.m_pRoot->SetKey(start);
    ASSERT_TRUE(book.AddNode(book.m_pRoot));
    std::mt19937 random(31);
    for (int nGame = 0; nGame < 6000; nGame++) {
        CBoard board = start;
        for (int nPly = 0; nPly < 40; nPly++) {
            CSST store[SST_LIST_MAX];
            CSSTBase legal(store, SST_LIST_MAX);
            CBoard copy = board;
            GenLegalMoves(copy, legal);
            CBookNode* pNode = book.FindNode(board);
            if (legal.m_nSize == 0 || pNode == nullptr)
                break;
            CSST sst = legal[static_cast<int>(random() % static_cast<unsigned>(legal.m_nSize))];
            sst.m_nScore = 1;
            if (pNode->AddMove(book, board, sst, 0) == nullptr)
                break;
            CBoardUndo undo;
            undo.ClearLog();
            board.Move(sst, undo);
        }
    }
    const int nNodes = book.GetNodeNum();
    ASSERT_GT(nNodes, 100000);
    // The even-game book is loaded into the arena the settings give it: room for this one.
    const int nBookSize = g_pSetting->m_nBookSize;
    g_pSetting->m_nBookSize = 64;

    QElapsedTimer clock;
    clock.start();
    qint64 nLastTick = 0;
    qint64 nLongestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 nNow = clock.elapsed();
        nLongestGap = std::max(nLongestGap, nNow - nLastTick);
        nLastTick = nNow;
    });
    ticks.start(5);
    m_Answer.m_Answer = QMessageBox::Yes;
    ASSERT_TRUE(RunBookJob(ID_BOOK_SAVE));
    EXPECT_GT(std::filesystem::file_size(m_dir.Path("Book00.dat")), 1000000u);
    g_pEngineData->ClearBooks();
    ASSERT_TRUE(RunBookJob(ID_BOOK_RELOAD));
    ticks.stop();
    g_pSetting->m_nBookSize = nBookSize;
    EXPECT_EQ(Book().GetNodeNum(), nNodes);
    RecordProperty("LongestEventLoopGapMs", static_cast<int>(nLongestGap));
    std::printf("longest pause of the event loop during the save and the reload: %lld ms\n",
                static_cast<long long>(nLongestGap));
}

TEST_F(ViewBookTest, SetEvalEvaluatesBook00InTheToolWorker)
{
    m_Answer.m_Answer = QMessageBox::Yes;
    std::vector<QString> progress;
    QObject::connect(m_pView, &CTavrineView::StatusBarTextChanged, [&](int nPane, const QString& text) {
        if (nPane == 1)
            progress.push_back(text);
    });
    Trigger(ID_BOOK_SET_EVAL);
    EXPECT_TRUE(m_log.GetText().find("----\r\nBOOK00_2から登録した定跡に対して評価値をセット\r\n") != std::string::npos);
    // While the evaluation runs (a search of 3 seconds) the books are neither saved nor cleared.
    Trigger(ID_BOOK_SAVE);
    Trigger(ID_BOOK_CLEAR);
    EXPECT_EQ(RootMoves(), 1);
    ASSERT_TRUE(PumpUntil([&] { return m_Answer.m_Texts.size() >= 4; }));
    const std::string running = "ほかのツールが実行中です。終わってから実行してください。";
    EXPECT_EQ(m_Answer.m_Texts, (std::vector<std::string>{kSetEvalQuestion, running, running, kEndText}));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("Book00.dat")));
    EXPECT_NE(FirstEval(), CBookMove::NOT_EVALUATED);
    EXPECT_EQ(Book().m_pRoot->GetMove(0)->m_pChild->GetMove(0)->m_nEvalScore, CBookMove::NOT_EVALUATED);
    EXPECT_TRUE(Logged("定跡評価の対照抽出しました 対照件数:1", 0x000000));
    EXPECT_TRUE(m_log.GetText().find("  1/1(100%)  経過 0:00  残り 0:00\r\n") != std::string::npos);
    // The progress shown in the status bar while it ran goes once the run is over.
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const QString& text) { return !text.isEmpty(); }));
    EXPECT_TRUE(PumpUntil([&] { return !progress.empty() && progress.back().isEmpty(); }));
}

TEST_F(ViewBookTest, RegisterWorksOnTheFolderAboveTheDataFolder)
{
    // A view whose data folder is "Data/" of the test's folder, as the program's is of its own.
    std::filesystem::create_directories(m_dir.Path("Data"));
    std::filesystem::create_directories(m_dir.Path("BOOK00_1"));
    m_dir.Write("BOOK00_1/line.kif", "手合割：平手\n手数----指手---------消費時間--\n   1 ２六歩(27)\n   2 ８四歩(83)\n");
    {
        CTavrineDoc doc;
        doc.m_nGameStatus = GAME_STATUS_NO_GAME;
        CTavrineView view(&doc, nullptr, m_dir.Path("Data/"));
        view.GetCommandAction(ID_BOOK_REGISTER)->trigger();
        ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(m_dir.Path("Data/Book00_.dat")); }));
    }  // the view's tool worker has ended
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("Data/Book11_.dat")));
    EXPECT_NE(Book().FindNode(BoardAfter(Book(), "2g2f 8c8d")), nullptr);
    EXPECT_NE(Book().FindNode(BoardAfter(Book(), "7g7f 3c3d")), nullptr);
}

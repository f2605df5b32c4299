// The view's analysis commands with the engine state: the search commands in their menus and what they
// set, the book display, "探索盤面の設定" with its dialog, and the search tree's pick reaching the board;
// and the position-check dialog's refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "../board/rules_test_util.h"
#include "app/command_ids.h"
#include "app/dlg_set_board_check.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "shared/setting.h"
#include "shared/tree_view.h"
#include "view_test_fixture.h"
#include "widget_find.h"

namespace {

// The even start with the USI moves made.
CBoard HirateAfter(std::initializer_list<const char*> moves)
{
    CBoard board;
    board.InitHirate();
    for (const char* usi : moves) {
        CSST sst;
        EXPECT_TRUE(sst.SetFromUSI(usi, board)) << usi;
        rulestest::Play(board, sst);
    }
    return board;
}

// The dialog with its message boxes caught instead of shown.
class CTestDlgSetBoardCheck : public CDlgSetBoardCheck {
public:
    std::vector<std::string> m_messages;

protected:
    void ShowMessage(const QString& strText) override { m_messages.push_back(strText.toStdString()); }
};

// A board view at its first showing over the engine state (small tables, no books, no controller),
// the settings with an ANALYSIS TIME of 15 and the search-tree model.
class ViewAnalysisTest : public CViewFixture {
protected:
    ViewAnalysisTest()
    {
        CProgramObjectsOptions options;
        options.strIniPath = m_dir.Write("Tavrine.ini", "[SETTING]\nHASH_SIZE=10\n[ANALYSIS]\nTIME=15\n");
        options.bOutput = options.bBooks = options.bSearch = false;
        m_objects.CreateBasics(options);
        m_objects.CreateEngine(options);
        m_pDoc->Init(TEAI_HIRATE);  // its position again, now with the hash keys
        m_pView = MakeView();
        m_pView->OnInitialUpdate({nullptr, QString()});
    }
    ~ViewAnalysisTest() override
    {
        m_pView.reset();
        m_objects.Release();
    }
    void Trigger(int nId)
    {
        QAction* pAction = m_pView->GetCommandAction(nId);
        ASSERT_NE(pAction, nullptr) << nId;
        pAction->trigger();
    }
    // Runs the command while fn handles the modal dialog it opens; false when none opened.
    bool RunWithDialog(int nId, const std::function<void(CDlgSetBoardCheck&)>& fn)
    {
        bool bSeen = false;
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<CDlgSetBoardCheck*>(QApplication::activeModalWidget());
            if (!pDialog)
                return;
            bSeen = true;
            fn(*pDialog);
        });
        Trigger(nId);
        return bSeen;
    }

    CProgramObjects m_objects;
    std::unique_ptr<CTavrineView> m_pView;
};

// The searches sit in their menus, the levels in "通常探索_Lv指定" as "Lv1" .. "Lv20"; a level command sets
// its level with no time, and "次の一手回答" after it takes the ANALYSIS TIME setting again.
TEST_F(ViewAnalysisTest, SearchCommandsInTheirMenusSetTheAnalysisLevelAndTime)
{
    QMenu debug;
    m_pView->AddDebugCommands(&debug);
    std::vector<std::string> captions;
    QMenu* pLevels = nullptr;
    for (QAction* pAction : debug.actions()) {
        captions.push_back(pAction->text().toStdString());
        if (pAction->menu())
            pLevels = pAction->menu();
    }
    for (const char* caption : {"通常探索", "通常探索_Lv指定", "詰め受け", "ハッシュクリア", "探索盤面の設定"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
    ASSERT_NE(pLevels, nullptr);
    ASSERT_EQ(pLevels->actions().size(), 20);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(pLevels->actions()[i]->text().toStdString(), "Lv" + std::to_string(i + 1));
    std::unique_ptr<QMenu> pStudy(m_pView->CreateStudyMenu());
    std::vector<std::string> study;
    for (QAction* pAction : pStudy->actions())
        study.push_back(pAction->text().toStdString());
    EXPECT_EQ(std::vector<std::string>(study.begin(), study.begin() + 3),
              (std::vector<std::string>{"次の一手回答", "詰め将棋回答", "定跡表示"}));

    pLevels->actions()[2]->trigger();
    EXPECT_EQ(m_pDoc->m_nAnalysisLevel, 3);
    EXPECT_EQ(m_pDoc->m_dAnalysisTime, 0.0);
    Trigger(ID_NEXT_MOVE_ANSWER);
    EXPECT_EQ(m_pDoc->m_nAnalysisLevel, 44);
    EXPECT_EQ(m_pDoc->m_dAnalysisTime, 15.0);
    EXPECT_TRUE(g_pInfoWindow->m_bVisible) << "the output window is shown";
}

// While the game's engine thinks the study searches are greyed, the reason their status tip; a search
// asked for all the same leaves the analysis settings alone and says why in the status bar.
TEST_F(ViewAnalysisTest, StudySearchesAreGreyedWhileTheGamesEngineThinks)
{
    QString status;
    QObject::connect(m_pView.get(), &CTavrineView::StatusBarTextChanged, [&](int nPane, const QString& text) {
        if (nPane == 0)
            status = text;
    });
    const int studyIds[] = {ID_NEXT_MOVE_ANSWER, ID_TSUME_ANSWER, ID_NORMAL_SEARCH, ID_TSUME_DEFENCE,
                            ID_LEVEL_SEARCH[0], ID_LEVEL_SEARCH[19]};
    const struct {
        int nStatus;
        bool bEnabled;
    } cases[] = {{GAME_STATUS_THINKING, false}, {GAME_STATUS_WAIT_INPUT, true}, {GAME_STATUS_STOPPED, true},
                 {GAME_STATUS_NO_GAME, true}};
    for (const auto& c : cases) {
        m_pDoc->m_nGameStatus = c.nStatus;
        m_pView->UpdateStudyCommandStates();
        for (int nId : studyIds) {
            QAction* pAction = m_pView->GetCommandAction(nId);
            EXPECT_EQ(pAction->isEnabled(), c.bEnabled) << nId << " in status " << c.nStatus;
            EXPECT_EQ(pAction->statusTip().isEmpty(), c.bEnabled) << nId << " in status " << c.nStatus;
        }
        // Showing the book moves searches nothing: it stays.
        EXPECT_TRUE(m_pView->GetCommandAction(ID_SHOW_BOOK)->isEnabled());
    }
    m_pDoc->m_nGameStatus = GAME_STATUS_THINKING;
    m_pDoc->m_nAnalysisLevel = 7;
    QAction* pNextMove = m_pView->GetCommandAction(ID_NEXT_MOVE_ANSWER);
    pNextMove->setEnabled(true);  // as it was before the menu was last opened
    pNextMove->trigger();
    EXPECT_EQ(m_pDoc->m_nAnalysisLevel, 7);
    EXPECT_FALSE(status.isEmpty());
    m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
}

// "定跡表示" on a record whose start is none of the set-ups reads the even-game book; the book moves are
// the answer the person asked for, shown also with the log turned off (output level 0).
TEST_F(ViewAnalysisTest, BookDisplayOnAnOtherStartUsesBookZero)
{
    const CBoard start = HirateAfter({"7g7f"});
    m_pDoc->Init(TEAI_OTHER, &start);
    ASSERT_LT(m_pDoc->m_StartBoard.GetTeaiIndex(), 0);
    m_log.ClearOutput();
    m_log.m_nOutputLevel = 0;
    Trigger(ID_SHOW_BOOK);
    EXPECT_NE(m_log.GetText().find("定跡ファイル：0\r\n"), std::string::npos) << m_log.GetText();
}

// "探索盤面の設定" shows 0 after start-up; OK stores the position on the board with the depth, the next
// time the dialog shows that depth, and Cancel changes nothing.
TEST_F(ViewAnalysisTest, CheckBoardStoresThePositionAndDepthOnOk)
{
    ASSERT_TRUE(RunWithDialog(ID_SET_CHECK_BOARD, [](CDlgSetBoardCheck& dlg) {
        EXPECT_EQ(dlg.windowTitle().toStdString(), "盤面設定");
        EXPECT_EQ(dlg.GetDepthEdit()->text().toStdString(), "0");
        dlg.GetDepthEdit()->setText(QStringLiteral("12"));
        Find<QPushButton>(dlg, "okButton")->click();
    }));
    const CBoard& board = m_pDoc->m_CurrentBoard;
    const CCheckBoard stored = g_pEngineData->m_CheckBoard;
    EXPECT_EQ(stored.m_nHash, board.m_nHash);
    EXPECT_EQ(stored.MochigomaPack, board.MochigomaPack);
    EXPECT_EQ(stored.m_nSide, board.m_nSide);
    EXPECT_EQ(stored.m_nIteration, 12);

    m_pDoc->m_CurrentBoard.m_nHash ^= 0x55;  // another position on the board
    ASSERT_TRUE(RunWithDialog(ID_SET_CHECK_BOARD, [](CDlgSetBoardCheck& dlg) {
        EXPECT_EQ(dlg.GetDepthEdit()->text().toStdString(), "12");
        dlg.GetDepthEdit()->setText(QStringLiteral("3"));
        Find<QPushButton>(dlg, "cancelButton")->click();
    }));
    EXPECT_EQ(g_pEngineData->m_CheckBoard.m_nHash, stored.m_nHash);
    EXPECT_EQ(g_pEngineData->m_CheckBoard.m_nIteration, 12);
}

// A right click on a node of the search tree reaches the view, which shows the node's position; with no
// game the record stays.
TEST_F(ViewAnalysisTest, TreePickShowsTheNodeWithoutTouchingTheRecord)
{
    ASSERT_NE(g_pDlgTreeView, nullptr);
    const HTREEITEM hMove = g_pDlgTreeView->InsertItem("歩76-77 ,30 [12]", TVI_ROOT);
    const HTREEITEM hReply = g_pDlgTreeView->InsertItem("歩34-33 [1]", hMove);
    const std::uint64_t before = m_pDoc->m_CurrentBoard.m_nHash;
    g_pDlgTreeView->OnRClick(hReply);
    QApplication::processEvents();
    const CBoard node = HirateAfter({"7g7f", "3c3d"});
    EXPECT_NE(m_pDoc->m_CurrentBoard.m_nHash, before);
    EXPECT_EQ(m_pDoc->m_CurrentBoard.m_nHash, node.m_nHash);
    EXPECT_EQ(m_pDoc->m_nLastMove, 0);
    EXPECT_EQ(m_pDoc->m_nGameStatus, GAME_STATUS_NO_GAME);
    EXPECT_NE(m_log.GetText().find("HASH:"), std::string::npos) << m_log.GetText();
}

}  // namespace

// The depth is an integer from 0 to 20: anything else is refused with the standard message and the
// dialog stays open; Cancel keeps the depth it was given.
TEST(DlgSetBoardCheckTest, DepthRangeAndCancel)
{
    struct Case {
        const char* pszDepth;
        const char* pszRefusal;  // null: accepted
    };
    const Case cases[] = {
        {"-1", "0 から 20 までの整数を入力してください。"},
        {"21", "0 から 20 までの整数を入力してください。"},
        {"abc", "整数を入力してください。"},
        {"", "整数を入力してください。"},
        {"0", nullptr},
        {"20", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszDepth);
        CTestDlgSetBoardCheck dlg;
        dlg.m_nCheckDepth = 7;
        dlg.open();
        EXPECT_EQ(dlg.GetDepthEdit()->text().toStdString(), "7");
        dlg.GetDepthEdit()->setText(QString::fromUtf8(c.pszDepth));
        Find<QPushButton>(dlg, "okButton")->click();
        if (c.pszRefusal) {
            EXPECT_EQ(dlg.m_messages, std::vector<std::string>{c.pszRefusal});
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.m_nCheckDepth, 7);
        } else {
            EXPECT_TRUE(dlg.m_messages.empty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.m_nCheckDepth, std::stoi(c.pszDepth));
        }
    }
    CTestDlgSetBoardCheck dlg;
    dlg.m_nCheckDepth = 5;
    dlg.open();
    dlg.GetDepthEdit()->setText(QStringLiteral("9"));
    Find<QPushButton>(dlg, "cancelButton")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.m_nCheckDepth, 5);
}

// The view's debug commands: the displays write into the log (some showing the hidden output window
// first, 盤面の価値 writing nothing), the transforms change the document's position and not its record,
// and the learning dialogs open once, close through their closed message, save the engine's parameter
// sets and answer their buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/dlg_learning.h"
#include "search/engine_data.h"
#include "search/program_objects.h"
#include "view_test_fixture.h"

namespace {

class ViewDebugTest : public CViewFixture {
protected:
    // The engine-state-only program objects are built once for the whole suite, shared by every
    // test in it, and released in TearDownTestSuite.
    static void SetUpTestSuite() { s_pObjects = std::make_unique<CProgramObjects>(CProgramObjectsOptions::EngineStateOnly()); }
    static void TearDownTestSuite() { s_pObjects.reset(); }

    ViewDebugTest()
    {
        // Each test gets its own view over the fixture's document, initialised with a null first
        // argument and an empty string; the log starts hidden so a display's visibility check only
        // sees what that display did.
        WriteSheet();
        m_pView = MakeView();
        m_pView->OnInitialUpdate({nullptr, QString()});
        m_log.Hide();
    }

    // Because ASSERT_NE is a fatal assertion inside a void helper, a missing action ends only this
    // helper, not the calling test, which goes on and reports its own failures.
    void Trigger(int nId)
    {
        QAction* pAction = m_pView->GetCommandAction(nId);
        ASSERT_NE(pAction, nullptr) << nId;
        pAction->trigger();
    }
    // The study command states are refreshed first, so the check mark read back reflects the
    // dialogs as they are now rather than at the last refresh.
    bool Checked(int nId)
    {
        m_pView->UpdateStudyCommandStates();
        return m_pView->GetCommandAction(nId)->isChecked();
    }
    // Buttons are looked up by object name, so nButton 1 finds the child named "button1"; a
    // missing button fails this helper only.
    static void Click(QWidget* pDialog, int nButton)
    {
        auto* pButton = pDialog->findChild<QPushButton*>(QStringLiteral("button%1").arg(nButton));
        ASSERT_NE(pButton, nullptr) << nButton;
        pButton->click();
    }
    // Delivers the messages the dialogs posted to the view.
    static void DeliverPosted() { QCoreApplication::sendPostedEvents(); }

    static std::unique_ptr<CProgramObjects> s_pObjects;
    std::unique_ptr<CTavrineView> m_pView;
};

std::unique_ptr<CProgramObjects> ViewDebugTest::s_pObjects;

}  // namespace

TEST_F(ViewDebugTest, DisplaysShowTheOutputWindowWhereTheyShouldAndWrite)
{
    struct Case {
        int nId;
        bool bShowsWindow;
        const char* szText;  // a text the display writes; null: it writes nothing
    } const cases[] = {
        {ID_SHOW_KIKI_SENTE, false, "先手利き表示 ####"},
        {ID_SHOW_KIKI_GOTE, false, "後手利き表示 ####"},
        {ID_SHOW_BOARD_INFO, true, "ただで取れる駒があるか？ 先手:0 後手:0\r\n"},
        {ID_BOARD_VALUE, true, nullptr},
        {ID_SHOW_EVAL_PARAMS, false, "-----------------------------------------------------\r\n"},
        {ID_MOVE_CANDIDATES, true, " 指し手  1手目評価  指手評価  盤面評価  減点\r\n"},
        {ID_MOVE_CANDIDATES_SORTED, true, " 指し手  1手目評価  指手評価  盤面評価  減点\r\n"},
        {ID_MOVE_CANDIDATES_BY_DEPTH, true, "深さ：16  nExtPoint : 140"},
        {ID_MOVES_BY_PHASE, false, "フェーズ["},
    };
    // Hiding the window and clearing the log before each case means the visibility and the text
    // checked belong to this one command.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nId);
        m_log.Hide();
        m_log.ClearOutput();
        const std::string before = m_pDoc->m_CurrentBoard.GetSFENString(1);
        Trigger(c.nId);
        EXPECT_EQ(m_log.m_bVisible != 0, c.bShowsWindow);
        if (c.szText) {
            EXPECT_NE(m_log.GetText().find(c.szText), std::string::npos);
        } else {
            // For the case with a null text, the log must stay exactly empty, not merely lack some
            // text.
            EXPECT_EQ(m_log.GetText(), "");
        }
        EXPECT_EQ(m_pDoc->m_CurrentBoard.GetSFENString(1), before);
    }
}

TEST_F(ViewDebugTest, TransformsChangeThePositionNotTheRecordAndTwiceUndoThem)
{
    // LoadKifText returns 1 on success; after these three moves it is the second player's turn,
    // which gives the side check something to flip.
    ASSERT_EQ(m_pDoc->LoadKifText(KIF_KIND_USI, "position startpos moves 7g7f 3c3d 2g2f"), 1);
    m_pView->RefreshAfterLoad();
    const std::string start = m_pDoc->m_CurrentBoard.GetSFENString(1);
    const int nMoves = m_pDoc->m_nLastMove;
    const int nSide = m_pDoc->m_CurrentBoard.m_nSide;
    struct Case {
        int nId;
        bool bSideChanges;
    } const cases[] = {{ID_MIRROR_BOARD, false}, {ID_ROTATE_POSITION, true}, {ID_CHANGE_SIDE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nId);
        // Applying each transform twice must restore the start exactly, while m_nLastMove stays 3
        // both times, showing the record itself is untouched; only the mirror keeps the side to
        // move.
        Trigger(c.nId);
        EXPECT_NE(m_pDoc->m_CurrentBoard.GetSFENString(1), start);
        EXPECT_EQ(m_pDoc->m_CurrentBoard.m_nSide != nSide, c.bSideChanges);
        EXPECT_EQ(m_pDoc->m_nLastMove, nMoves);
        Trigger(c.nId);
        EXPECT_EQ(m_pDoc->m_CurrentBoard.GetSFENString(1), start);
    }
}

TEST_F(ViewDebugTest, LearningDialogsOpenOnceAndCloseThroughTheView)
{
    struct Case {
        int nId;
        // A pointer to member lets one loop run over both dialog fields of the view.
        QWidget* CTavrineView::*pMember;
        const char* szTitle;
    } const cases[] = {
        {ID_SHOW_GA_DLG, &CTavrineView::m_pDialogGA, "GAによる学習"},
        {ID_SHOW_LEARN_DLG, &CTavrineView::m_pDlgLearn, "機械学習"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szTitle);
        EXPECT_FALSE(Checked(c.nId));
        Trigger(c.nId);
        // QPointer becomes null once the widget is destroyed, which the isNull checks after the
        // close rely on.
        QPointer<QWidget> pFirst = (*m_pView).*c.pMember;
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(pFirst->windowTitle().toStdString(), c.szTitle);
        EXPECT_EQ(pFirst->parentWidget(), nullptr);
        EXPECT_TRUE(pFirst->isVisible());
        EXPECT_TRUE(Checked(c.nId));
        Trigger(c.nId);
        // A second trigger while the dialog is open must reuse the same widget, not create
        // another.
        EXPECT_EQ((*m_pView).*c.pMember, pFirst.data());

        const auto start = std::chrono::steady_clock::now();
        Click(pFirst, 1);  // 閉じる
        EXPECT_FALSE(pFirst->isVisible());
        // The dialog only posts its closed message, so the view clears its member and the dialog
        // is destroyed only after the posted events are delivered here.
        DeliverPosted();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(pFirst.isNull());
        EXPECT_EQ((*m_pView).*c.pMember, nullptr);
        EXPECT_FALSE(Checked(c.nId));
        if (c.nId == ID_SHOW_LEARN_DLG) {
            // The timer spans both the click and the delivery of the posted events, so this pause
            // falls somewhere within the close.
            EXPECT_GE(elapsed, std::chrono::milliseconds(600));  // a pause for each worker of the first set
        }

        // Escape closes as well; reopening makes a fresh dialog.
        Trigger(c.nId);
        QPointer<QWidget> pSecond = (*m_pView).*c.pMember;
        ASSERT_NE(pSecond, nullptr);
        // reject() is what Escape invokes on a QDialog, so the dialog is driven through the same
        // path Escape would take.
        static_cast<QDialog*>(pSecond.data())->reject();
        DeliverPosted();
        EXPECT_TRUE(pSecond.isNull());
        EXPECT_EQ((*m_pView).*c.pMember, nullptr);
    }
}

TEST_F(ViewDebugTest, LearningButtonsAnswerAsBuiltWithoutLearning)
{
    Trigger(ID_SHOW_LEARN_DLG);
    auto* pLearn = static_cast<CDlgLearn*>(m_pView->m_pDlgLearn);
    ASSERT_NE(pLearn, nullptr);
    std::vector<std::string> messages;
    // Messages are collected through this callback instead of appearing as boxes, so each click
    // can be checked without a modal loop.
    pLearn->m_fnMessage = [&](const QString& text) { messages.push_back(text.toStdString()); };
    struct Case {
        int nButton;
        const char* szCaption;
        bool bMessage;
    } const cases[] = {
        {1096, "学習開始", true},    {1101, "絞り局面評価", true}, {1102, "絞り学習開始", true},
        {1103, "マージ", true},      {1097, "進行度学習", false},  {1099, "指し手学習", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szCaption);
        messages.clear();
        auto* pButton = pLearn->findChild<QPushButton*>(QStringLiteral("button%1").arg(c.nButton));
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->text().toStdString(), c.szCaption);
        pButton->click();
        // Four buttons answer with the build message and two answer with nothing; neither kind
        // closes the dialog.
        EXPECT_EQ(messages, c.bMessage ? std::vector<std::string>{"LEARN_MODEでビルドしてください"}
                                       : std::vector<std::string>{});
        EXPECT_TRUE(pLearn->isVisible());
    }
    m_log.ClearOutput();
    Click(pLearn, CDlgLearn::IDC_STOP);
    EXPECT_EQ(m_log.GetText(), "★学習停止\r\n");
    // Stop clears the learning flag and writes one log line, while the dialog stays open.
    EXPECT_EQ(pLearn->m_bLearning, 0);
    EXPECT_TRUE(pLearn->isVisible());

    Trigger(ID_SHOW_GA_DLG);
    QWidget* pGA = m_pView->m_pDialogGA;
    ASSERT_NE(pGA, nullptr);
    for (int nButton : {CDialogGA::IDC_START, CDialogGA::IDC_STOP}) {
        Click(pGA, nButton);
        EXPECT_TRUE(pGA->isVisible());
        // Start and stop on the GA dialog post nothing that makes the view drop or replace its
        // pointer to the dialog.
        DeliverPosted();
        EXPECT_EQ(m_pView->m_pDialogGA, pGA);
    }
}

TEST_F(ViewDebugTest, SaveWritesTheEnginesCurrentParameterSets)
{
    CShogiParamManager& params = g_pEngineData->m_ParamManager;
    // The old values are put back straight after the save, before any ASSERT, so a failed check
    // cannot leave later tests with changed parameters.
    const std::int16_t nOldP0 = params.P0[1];
    const std::int16_t nOldPC = params.PC[1];
    params.P0[1] = 0x1234;
    params.PC[1] = -2;
    Trigger(ID_SHOW_LEARN_DLG);
    Click(m_pView->m_pDlgLearn, CDlgLearn::IDC_SAVE);
    params.P0[1] = nOldP0;
    params.PC[1] = nOldPC;

    const std::string p0 = m_dir.Read("ShogiParam_P0_.dat");
    const std::string pc = m_dir.Read("ShogiParam_PC_.dat");
    // Each file holds NUM−1 16-bit values, two bytes each, so its size is (NUM−1)*2 bytes.
    ASSERT_EQ(p0.size(), static_cast<std::size_t>(CShogiParamManager::P0_NUM - 1) * 2);
    ASSERT_EQ(pc.size(), static_cast<std::size_t>(CShogiParamManager::PC_NUM - 1) * 2);
    // The file starts at element 1, stored low byte first: 0x1234 is written as 34 12, and −2
    // (0xFFFE) as FE FF.
    EXPECT_EQ(p0.substr(0, 2), std::string("\x34\x12", 2));
    EXPECT_EQ(pc.substr(0, 2), std::string("\xFE\xFF", 2));
}

TEST(LearningDialogs, CloseStopsPostsAndStopsTheActiveWorkersOfTheChosenSet)
{
    QueueReceiver view;
    int nStops = 0;
    std::vector<UINT> posted;
    // Pump drains the messages queued for the receiver and records their ids in order.
    auto Pump = [&] { view.pump([&](const PostedMessage& m) { posted.push_back(m.nMsg); }); };
    {
        CDialogGA ga({&view, [&] { nStops++; }, {}});
        ga.m_bLearning = 1;
        // OnStop clears the learning flag and calls the stop function once, but posts nothing.
        ga.OnStop();
        EXPECT_EQ(ga.m_bLearning, 0);
        EXPECT_EQ(nStops, 1);
        Pump();
        EXPECT_TRUE(posted.empty());
        // Closing by reject stops once more and posts the dialog's closed message.
        ga.reject();
        EXPECT_EQ(nStops, 2);
        Pump();
        EXPECT_EQ(posted, std::vector<UINT>{WM_GA_DLG_CLOSED});
    }
    EXPECT_EQ(nStops, 3);  // and once more as the dialog goes

    struct Case {
        int nSet;
        bool bFirstStopped, bSecondStopped;
    } const cases[] = {{0, true, false}, {4, false, true}, {-1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSet);
        posted.clear();
        CDlgLearn learn({&view, {}, {}}, std::string());
        learn.m_nWorkerSet = c.nSet;
        learn.m_Workers[0][2].m_bActive = 1;
        learn.m_Workers[1][5].m_bActive = 1;
        learn.accept();
        EXPECT_EQ(learn.m_Workers[0][2].m_bStop.load() != 0, c.bFirstStopped);
        EXPECT_EQ(learn.m_Workers[1][5].m_bStop.load() != 0, c.bSecondStopped);
        EXPECT_EQ(learn.m_Workers[0][1].m_bStop.load(), 0);  // an idle worker is left alone
        Pump();
        EXPECT_EQ(posted, std::vector<UINT>{WM_LEARN_DLG_CLOSED});
        // The active flags are cleared before the dialog goes out of scope at the end of each
        // iteration.
        learn.m_Workers[0][2].m_bActive = 0;
        learn.m_Workers[1][5].m_bActive = 0;
    }
}

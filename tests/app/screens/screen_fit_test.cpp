// The program's dialogs and tool windows on the screen this test program runs on: ctest runs it once on
// an offscreen screen of 1024 x 600 and once on one of 1366 x 768, from the configuration files
// screen_<width>x<height>.json named in QT_QPA_PLATFORM.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>

#include "../../platform/temp_dir.h"
#include "../pump_events.h"
#include "../small_engine.h"
#include "../view_test_fixture.h"
#include "app/about_dlg.h"
#include "app/board_geometry.h"
#include "app/chat_dlg.h"
#include "app/dlg_analysis.h"
#include "app/dlg_eval_graph.h"
#include "app/dlg_game_name_sel.h"
#include "app/dlg_kif_analysis.h"
#include "app/dlg_learning.h"
#include "app/dlg_message.h"
#include "app/dlg_new_game.h"
#include "app/dlg_set_board_check.h"
#include "app/dlg_setting.h"
#include "app/dlg_tcp_login.h"
#include "app/main_frame.h"
#include "app/record_file_ui_qt.h"
#include "app/tavrine_view.h"
#include "app/window_placement.h"
#include "records/record_file_ui.h"
#include "search/program_objects.h"

namespace {

// The screen ctest set up for this run.
QSize TestScreenSize()
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("screen_(\\d+)x(\\d+)\\.json")).match(QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")));
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

class ScreenFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QSize wanted = TestScreenSize();
        ASSERT_TRUE(wanted.isValid()) << "QT_QPA_PLATFORM names no screen configuration";
        ASSERT_EQ(AvailableArea().size(), wanted) << "the offscreen screen is not the one named";
        FitDialogsToScreen();
        CreateSmallEngine(m_objects, m_dir);
    }
    void TearDown() override { m_objects.Release(); }

    CTempDir m_dir;
    CProgramObjects m_objects;
};

bool InsideScrollArea(const QWidget* pWidget, const QWidget* pWindow)
{
    for (const QWidget* p = pWidget->parentWidget(); p && p != pWindow; p = p->parentWidget()) {
        if (qobject_cast<const QScrollArea*>(p))
            return true;
    }
    return false;
}

// The dialog shown: its frame inside the available area; every button outside a scroll area inside the
// dialog's visible inside, every scroll area too (the buttons in it are reached by scrolling).
void ExpectFits(QDialog& dialog, const char* pszName)
{
    dialog.show();
    PumpUntil([&] { return dialog.isVisible(); });
    QApplication::processEvents();
    const QRect area = AvailableArea();
    EXPECT_TRUE(dialog.property("tavrineShown").toBool()) << pszName << ": not fitted as it showed";
    // As large as it wants where the screen has room (no scroll bar needed then).
    const QSize room = area.size().shrunkBy(FrameMarginsOf(&dialog));
    EXPECT_EQ(dialog.size(), dialog.sizeHint().expandedTo(dialog.minimumSize()).boundedTo(room).expandedTo(dialog.size().boundedTo(room)))
        << pszName;
    EXPECT_TRUE(area.contains(dialog.frameGeometry()))
        << pszName << ": frame " << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
        << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height();
    const QRect inside = dialog.rect();
    int nButtons = 0;
    for (QAbstractButton* pButton : dialog.findChildren<QAbstractButton*>()) {
        if (!pButton->isVisibleTo(&dialog) || InsideScrollArea(pButton, &dialog))
            continue;
        nButtons++;
        const QRect rect(pButton->mapTo(&dialog, QPoint(0, 0)), pButton->size());
        EXPECT_TRUE(inside.contains(rect)) << pszName << ": button " << pButton->text().toStdString() << " at "
                                           << rect.x() << "," << rect.y() << " outside " << inside.width() << "x"
                                           << inside.height();
    }
    EXPECT_GT(nButtons, 0) << pszName << ": no button stays in sight";
    for (QScrollArea* pScroll : dialog.findChildren<QScrollArea*>()) {
        if (!pScroll->isVisibleTo(&dialog))
            continue;
        const QRect rect(pScroll->mapTo(&dialog, QPoint(0, 0)), pScroll->size());
        EXPECT_TRUE(inside.contains(rect)) << pszName << ": scroll area outside";
    }
    dialog.hide();
}

}  // namespace

// Every dialog the program builds, shown with no owner and over a main window: it fits the screen and
// its buttons can be clicked (the new-game dialog's 対局開始 and キャンセル outside its scroll area).
TEST_F(ScreenFitTest, EveryDialogFitsTheScreen)
{
    CMainFrame owner;
    owner.show();
    PumpUntil([&] { return owner.isVisible(); });

    struct Case {
        const char* pszName;
        std::function<std::unique_ptr<QDialog>(QWidget*)> fnMake;
    };
    const std::string strDir = m_dir.Path("");
    const Case cases[] = {
        {"新規対局", [](QWidget* p) { return std::make_unique<CDlgNewGame>(p); }},
        {"設定", [&](QWidget* p) { return std::make_unique<DlgSetting>(p, strDir); }},
        {"棋譜解析", [](QWidget* p) { return std::make_unique<CDlgKifAnalysis>(nullptr, p); }},
        {"分析", [&](QWidget* p) {
             SAnalysisDlgSetup setup;
             setup.strRootDir = strDir;
             auto pDlg = std::make_unique<CDlgAnalysis>(std::move(setup));
             if (p)
                 pDlg->setParent(p, pDlg->windowFlags());
             return pDlg;
         }},
        {"GAによる学習", [](QWidget*) { return std::make_unique<CDialogGA>(SLearningDialogHost{}); }},
        {"学習", [&](QWidget*) { return std::make_unique<CDlgLearn>(SLearningDialogHost{}, strDir); }},
        {"盤面チェック", [](QWidget* p) { return std::make_unique<CDlgSetBoardCheck>(p); }},
        {"TCP LOGIN", [](QWidget* p) { return std::make_unique<CDlgTCPLogin>(p); }},
        {"Game name", [](QWidget* p) { return std::make_unique<CDlgGameNameSel>(p); }},
        {"メッセージ", [](QWidget* p) {
             return std::make_unique<CDlgMessage>(p, QStringLiteral("まで99手で先手の勝ち\n").repeated(40));
         }},
        {"バージョン情報", [](QWidget* p) { return std::make_unique<CAboutDlg>(p); }},
        {"保存の問い", [](QWidget* p) {
             auto pBox = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Tavrine"),
                                                       QStringLiteral("棋譜が変更されています。保存しますか？\n").repeated(30),
                                                       QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, p);
             return std::unique_ptr<QDialog>(std::move(pBox));
         }},
        {"ファイルを開く", [](QWidget* p) {
             auto pDialog = std::make_unique<QFileDialog>(p);
             UseJapaneseFileColumns(*pDialog);
             return std::unique_ptr<QDialog>(std::move(pDialog));
         }},
    };
    for (QWidget* pOwner : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(&owner)}) {
        for (const Case& c : cases) {
            std::unique_ptr<QDialog> pDialog = c.fnMake(pOwner);
            ExpectFits(*pDialog, c.pszName);
        }
    }
}

// The new-game dialog's buttons are never in its scroll area: a person reaches them without scrolling.
TEST_F(ScreenFitTest, NewGameButtonsStayOutsideTheScrollArea)
{
    CDlgNewGame dialog;
    dialog.show();
    PumpUntil([&] { return dialog.isVisible(); });
    for (const char* pszName : {"okButton", "cancelButton"}) {
        auto* pButton = dialog.findChild<QAbstractButton*>(QString::fromLatin1(pszName));
        ASSERT_NE(pButton, nullptr) << pszName;
        EXPECT_FALSE(InsideScrollArea(pButton, &dialog)) << pszName;
        EXPECT_TRUE(pButton->isVisible()) << pszName;
    }
}

// The record files' dialogs show the program's own record names whole, and the save dialog the name it
// proposes (a loaded record's), in a folder whose files have long type texts, with every column in
// sight; the dialog stays on the screen.
TEST_F(ScreenFitTest, RecordFileDialogsShowTheProgramsRecordNamesWhole)
{
    const QString strDefault = QStringLiteral("Tavrine_20261213_1956.kif");
    const QString strLoaded = QStringLiteral("Tavrine_20261213_1956_練習対局_先手番.kif");
    for (const QString& strName : {strDefault, strLoaded}) {
        QFile file(QString::fromStdString(m_dir.Path("")) + strName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# text\r\n");
    }
    // In Japanese as the program runs, the type texts as long as the person sees them.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    CMainFrame owner;
    owner.show();
    PumpUntil([&] { return owner.isVisible(); });
    const struct {
        CFileDialogSpec request;
        QString strWhole;  // the longest name that must show whole
    } cases[] = {
        {{"KIF", m_dir.Path(strLoaded.toStdString()), RECORD_SAVE_FILTER}, strLoaded},
        {{"KIF", "", "KIF Files (*.kif;*.kifu;*.ki2;*.ki2u;*.csa)|*.kif; *.kifu; *.ki2; *.ki2u; *.csa||"}, strDefault},
    };
    for (const auto& c : cases) {
        const bool bSave = !c.request.m_strFileName.empty();
        SCOPED_TRACE(bSave ? "save" : "open");
        const std::unique_ptr<QFileDialog> pDialog =
            MakeRecordFileDialog(&owner, c.request, bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        pDialog->setDirectory(QString::fromStdString(m_dir.Path("")));
        auto* pTree = pDialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(pTree, nullptr);
        const int nIcon = pTree->iconSize().isValid() ? pTree->iconSize().width()
                                                      : pTree->style()->pixelMetric(QStyle::PM_SmallIconSize);
        const int nNeeded = pTree->fontMetrics().horizontalAdvance(c.strWhole) + nIcon + 12;
        pDialog->show();
        QHeaderView* pHeader = pTree->header();
        auto fnListed = [&] {
            const QModelIndex root = pTree->rootIndex();
            return pTree->model()->rowCount(root) == 2 && !pTree->model()->index(0, 2, root).data().toString().isEmpty();
        };
        PumpUntil([&] { return fnListed() && pHeader->sectionSize(0) >= nNeeded; });
        ASSERT_TRUE(fnListed());
        EXPECT_GE(pHeader->sectionSize(0), nNeeded);
        EXPECT_LE(pHeader->length(), pTree->viewport()->width());
        EXPECT_TRUE(AvailableArea().contains(pDialog->frameGeometry()));
    }
    QLocale::setDefault(before);
}

namespace {

// The main window at its own first place with the board view over the engine.
class ToolWindowPlaceTest : public ScreenFitTest {
protected:
    void SetUp() override
    {
        ScreenFitTest::SetUp();
        m_log = std::make_unique<CInfoWindow>(0, false, m_dir.Path("log.txt"));
        g_pInfoWindow = m_log.get();
        m_pDoc = std::make_unique<CTavrineDoc>();
        m_pDoc->m_nGameStatus = GAME_STATUS_NO_GAME;
        m_pFrame = std::make_unique<CMainFrame>();
        m_pView = new CTavrineView(m_pDoc.get(), nullptr, m_dir.Path(""));
        m_pFrame->SetBoardView(m_pView);
        m_pView->AttachToFrame(*m_pFrame);
        m_pView->OnInitialUpdate({m_objects.Door(), QString()});
        m_pFrame->show();
        PumpUntil([&] { return m_pFrame->isVisible(); });
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_pFrame->SetBoardView(nullptr);
        m_pFrame.reset();
        m_pDoc.reset();
        g_pInfoWindow = nullptr;
        ScreenFitTest::TearDown();
    }

    // The board with both hands, and the status bar, on the screen.
    QRect BoardOnScreen() const
    {
        const QRect layout(6, 20, 736 - 6, 596 - 20);
        const QRect client = BoardGeometry::ToClient(layout, BoardGeometry::ViewScale(m_pView->size()));
        return client.translated(m_pView->mapToGlobal(QPoint(0, 0)));
    }
    QRect StatusBarOnScreen() const
    {
        const QStatusBar* pBar = m_pFrame->statusBar();
        return QRect(pBar->mapToGlobal(QPoint(0, 0)), pBar->size());
    }

    std::unique_ptr<CInfoWindow> m_log;
    std::unique_ptr<CTavrineDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    CTavrineView* m_pView = nullptr;
};

}  // namespace

// The output, search-tree, graph and chat windows' first places: on the screen, and covering neither the
// board nor the status bar; beside the main window where the screen has room for them.
TEST_F(ToolWindowPlaceTest, FirstPlacesLeaveTheBoardAndStatusBarInSight)
{
    const QRect area = AvailableArea();
    const QRect main = m_pFrame->frameGeometry();
    const QRect spare = ToolWindowSpare(m_pFrame.get());
    ASSERT_TRUE(spare.isValid());
    const bool bRoomBeside = area.right() - main.right() >= 260;

    CTestChatWindow chat;
    m_pView->ShowChatWindow();
    PumpUntil([&] { return chat.isVisible(); });
    CDlgEvalGraph graph;
    struct Place {
        const char* pszName;
        QRect rect;
    };
    const Place places[] = {
        {"output", CalcOutputWindowRect(area, main, spare)},
        {"search tree", CalcTreeViewRect(area, main, spare)},
        {"graph", graph.StartPlace(m_dir.Path("Tavrine.ini"), main, spare)},
        {"chat", chat.frameGeometry()},
    };
    const QRect board = BoardOnScreen();
    const QRect status = StatusBarOnScreen();
    for (const Place& p : places) {
        EXPECT_TRUE(area.contains(p.rect)) << p.pszName;
        EXPECT_FALSE(p.rect.intersects(board)) << p.pszName << " covers the board";
        EXPECT_FALSE(p.rect.intersects(status)) << p.pszName << " covers the status bar";
        EXPECT_GE(p.rect.width(), 200) << p.pszName;
        EXPECT_GE(p.rect.height(), 100) << p.pszName;
        if (bRoomBeside) {
            EXPECT_FALSE(p.rect.intersects(main)) << p.pszName << " on the main window though the screen has room";
        }
    }
}

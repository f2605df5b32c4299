// The kifu analysis from the study menu against the real engine at level 1: the dialog's start button
// analyses a loaded record in the tool worker; the comments, the record list's lines and the cursor follow
// move by move, the header closes the last real move and the end is announced; a start from the last
// position and a start without a record are refused with their messages and change nothing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

#include <fstream>
#include <iterator>

#include "app/command_ids.h"
#include "app/dlg_kif_analysis.h"
#include "shared/setting.h"
#include "view_engine_fixture.h"

namespace {

class ViewKifuAnalysisTest : public CViewEngineFixture {
protected:
    ViewKifuAnalysisTest()
    {
        // Message boxes are answered and their texts kept.
        m_boxes.setInterval(20);
        QObject::connect(&m_boxes, &QTimer::timeout, [this] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_Messages.push_back(pBox->text().toStdString());
                pBox->accept();
            }
        });
        m_boxes.start();
    }
    void LoadFixture()
    {
        std::ifstream in(std::string(TAVRINE_FIXTURES) + "/kif_short_resign_cp932.kif", std::ios::binary);
        const std::string path = m_dir.Write("game.kif", std::string(std::istreambuf_iterator<char>(in), {}));
        ASSERT_EQ(m_pDoc->LoadKifFile(path.c_str()), 1);
        m_pView->RefreshAfterLoad();
    }
    CDlgKifAnalysis* OpenDialog()
    {
        m_pView->GetCommandAction(ID_KIF_ANALYSIS)->trigger();
        auto* pDlg = m_pView->findChild<CDlgKifAnalysis*>();
        if (pDlg != nullptr) {
            pDlg->m_pLevel->setCurrentIndex(0);  // Lv1
        }
        return pDlg;
    }
    // Starts and waits for the analysis to end, with the message that ends it.
    bool RunToMessage(CDlgKifAnalysis* pDlg)
    {
        const std::size_t nBefore = m_Messages.size();
        pDlg->OnStart();
        return PumpUntil([&] { return m_Messages.size() > nBefore; }, 120000);
    }
    std::vector<std::string> ListLines() const
    {
        const auto* pList = m_pView->findChild<QListWidget*>(QStringLiteral("listKifu"));
        std::vector<std::string> lines;
        for (int i = 0; pList && i < pList->count(); i++)
            lines.push_back(pList->item(i)->text().toStdString());
        return lines;
    }

    QTimer m_boxes;
    std::vector<std::string> m_Messages;
};

}  // namespace

TEST_F(ViewKifuAnalysisTest, TheDialogAnalysesTheRecordMoveByMove)
{
    LoadFixture();
    CDlgKifAnalysis* pDlg = OpenDialog();
    ASSERT_NE(pDlg, nullptr);
    EXPECT_TRUE(pDlg->isVisible());
    EXPECT_EQ(pDlg->windowTitle(), QStringLiteral("棋譜解析"));
    EXPECT_EQ(pDlg->m_pLevel->count(), 40);
    m_pView->UpdateStudyCommandStates();
    EXPECT_TRUE(m_pView->GetCommandAction(ID_KIF_ANALYSIS)->isChecked());

    ASSERT_TRUE(RunToMessage(pDlg));
    EXPECT_EQ(m_Messages.back(), "棋譜解析が終了しました");
    EXPECT_EQ(g_pSetting->m_nKifAnalysisLevel, 1);
    // The cursor on the last real move, its comment closed by the header; the resignation untouched.
    EXPECT_EQ(m_pDoc->m_nCurrentMove, 5);
    for (int n = 1; n <= 5; n++)
        EXPECT_NE(m_pDoc->m_strComment[n].find("#指し手["), std::string::npos) << n << m_pDoc->m_strComment[n];
    EXPECT_EQ(m_pDoc->m_strComment[1].rfind("一手目の感想\r\n", 0), 0u) << m_pDoc->m_strComment[1];
    EXPECT_NE(m_pDoc->m_strComment[5].find("\r\n#棋譜解析 Tavrine v.3.9.0(Win) Lv.1 1コア ベンチ:"), std::string::npos);
    EXPECT_EQ(m_pDoc->m_strComment[6], "");
    // Each analysed line: its move and times, then the played move's value.
    const std::vector<std::string> lines = ListLines();
    ASSERT_EQ(lines.size(), 7u);
    for (int n = 1; n <= 5; n++) {
        const std::string& line = lines[static_cast<std::size_t>(n)];
        EXPECT_GE(line.size(), 28u + 7u) << line;
        EXPECT_NE(line.find("00:0"), std::string::npos) << line;
    }
    EXPECT_EQ(lines[6].find(" 定"), std::string::npos);

    // Again: one set of analysis lines a move, the person's line kept once.
    const std::string first = m_pDoc->m_strComment[1];
    ASSERT_TRUE(RunToMessage(pDlg));
    EXPECT_EQ(m_pDoc->m_strComment[1].rfind("一手目の感想\r\n", 0), 0u);
    EXPECT_EQ(m_pDoc->m_strComment[1].find("一手目の感想", 1), std::string::npos);
    std::size_t nHeaders = 0;
    for (std::size_t pos = m_pDoc->m_strComment[5].find("#棋譜解析"); pos != std::string::npos;
         pos = m_pDoc->m_strComment[5].find("#棋譜解析", pos + 1))
        nHeaders++;
    EXPECT_EQ(nHeaders, 1u);

    // From the position on the board, at the end: refused, nothing changed.
    const std::string last = m_pDoc->m_strComment[5];
    pDlg->m_pFromCurrent->setChecked(true);
    ASSERT_TRUE(RunToMessage(pDlg));
    EXPECT_EQ(m_Messages.back(), "最終局面です。解析対象がありません。");
    EXPECT_EQ(m_pDoc->m_strComment[5], last);
    EXPECT_TRUE(pDlg->m_strStatus.empty());

    // Closing hides the dialog, and the command shows it again with its level.
    pDlg->close();
    EXPECT_FALSE(pDlg->isVisible());
    EXPECT_EQ(OpenDialog(), pDlg);
    EXPECT_TRUE(pDlg->isVisible());
}

TEST_F(ViewKifuAnalysisTest, WithoutARecordNothingIsSearched)
{
    CDlgKifAnalysis* pDlg = OpenDialog();
    ASSERT_NE(pDlg, nullptr);
    ASSERT_TRUE(RunToMessage(pDlg));
    EXPECT_EQ(m_Messages.back(), "棋譜が読み込まれていません");
    EXPECT_EQ(m_pDoc->m_strComment[0], "");
}

TEST_F(ViewKifuAnalysisTest, AStopEndsTheAnalysisAndKeepsTheMovesDone)
{
    LoadFixture();
    CDlgKifAnalysis* pDlg = OpenDialog();
    ASSERT_NE(pDlg, nullptr);
    pDlg->m_pLevel->setCurrentIndex(19);  // Lv20: long enough a search to be stopped in
    pDlg->OnStart();
    ASSERT_TRUE(PumpUntil([&] { return m_pDoc->m_nCurrentMove >= 1; }));
    pDlg->OnStop();
    ASSERT_TRUE(PumpUntil([&] { return pDlg->m_nTimerID == 0; }));
    // Every move up to the cursor is analysed, none after it, and no header or end message came.
    const int nDone = m_pDoc->m_nCurrentMove;
    for (int n = 1; n <= 5; n++) {
        const bool bAnalysed = m_pDoc->m_strComment[n].find("#指し手[") != std::string::npos;
        EXPECT_EQ(bAnalysed, n <= nDone) << n << " of " << nDone;
        EXPECT_EQ(m_pDoc->m_strComment[n].find("#棋譜解析"), std::string::npos) << n;
    }
    EXPECT_TRUE(m_Messages.empty());
    EXPECT_TRUE(pDlg->m_strStatus.empty());
    // A new start is accepted once the worker has ended.
    pDlg->m_pLevel->setCurrentIndex(0);
    ASSERT_TRUE(RunToMessage(pDlg));
    EXPECT_EQ(m_Messages.back(), "棋譜解析が終了しました");
}

// The scores are the answer the person asked for: shown also with the log turned off (output level 0).
TEST_F(ViewKifuAnalysisTest, TheBenchmarkCommandShowsTheOutputAndLogsItsScores)
{
    m_log.m_nOutputLevel = 0;
    const int nThreads = g_pSearch->m_nThreads;
    m_pView->GetCommandAction(ID_BENCHMARK)->trigger();
    EXPECT_TRUE(g_pInfoWindow->m_bVisible);
    // The result line, then the closing rule: the benchmark has ended.
    const auto ended = [this] {
        const std::string text = m_log.GetText();
        const std::size_t result = text.find("【ベンチマーク】");
        return result != std::string::npos && text.find("\r\n==========", result) != std::string::npos;
    };
    ASSERT_TRUE(PumpUntil(ended));
    const std::string log = m_log.GetText();
    EXPECT_NE(log.find("ベンチマーク開始\u3000=========================\r\n"), std::string::npos);
    EXPECT_NE(log.find("【ベンチマーク】 1スレッド:"), std::string::npos) << log;
    EXPECT_EQ(g_pSearch->m_nThreads, nThreads);
}

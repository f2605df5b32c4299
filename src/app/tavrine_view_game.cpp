// The view as the game flow's window: the flow is made over the engine's door and the view's links, and
// what it asks of the window (drawing, the status bar, the record list, the comment box, the evaluation
// graph, messages and questions, the piece sound, pauses) is done with the controls and Qt's timers.
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/dlg_eval_graph.h"
#include "app/dlg_message.h"
#include "app/qt_message_receiver.h"
#include "app/tavrine_view.h"
#include "platform/wave_sound.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"

namespace {

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The piece sound's file of a volume setting (1..3), or null for none.
const char* PieceSoundFile(int nVolume)
{
    switch (nVolume) {
    case 1: return "komaoto_160.wav";
    case 2: return "komaoto_161.wav";
    case 3: return "komaoto_159.wav";
    default: return nullptr;
    }
}

}  // namespace

void CTavrineView::MakeFlow(CSearchDoor* pDoor)
{
    m_pFlow.reset();
    m_pGameSearch.reset();
    if (pDoor)
        m_pGameSearch = std::make_unique<CDoorGameSearch>(*pDoor);
    CGameLinks links;
    links.pComPort[0] = &m_comPort[0];
    links.pComPort[1] = &m_comPort[1];
    links.pTcp = &m_tcp;
    links.pSikouDll = &m_sikouDll;
    m_pFlow = std::make_unique<CGameFlow>(*m_pDocument, m_pGameSearch.get(), links, *this);
    m_pFlow->SetReceiver(m_pReceiver.get());
    m_pFlow->m_fnRunNewGameCommand = [this] { OnNewGame(); };
    // No game beside a tool: the tool worker has the engine until it ends.
    m_pFlow->m_fnGameEntryBlocker = [this] { return std::string(m_toolWorker.IsRunning() ? TOOL_BUSY_TEXT : ""); };
}

void CTavrineView::Redraw()
{
    update();
    // The status bar follows a game status changed on the way here (a stop, a record opened); a text
    // put there for the same status stays.
    if (m_pDocument && m_pDocument->m_nGameStatus != m_nStatusShownFor)
        UpdateStatusText();
    else
        UpdateCommandStates();
}

void CTavrineView::SetStatusText(int nPane, const std::string& text)
{
    SetStatusBarText(nPane, Utf8(text));
}

void CTavrineView::SetTitle(const std::string& text)
{
    window()->setWindowTitle(Utf8(text));
}

void CTavrineView::AppendKifuLine(const std::string& line)
{
    if (!m_listKifu)
        return;
    m_listKifu->addItem(Utf8(line));
    m_listKifu->setCurrentRow(m_listKifu->count() - 1);
}

void CTavrineView::SelectKifuLine(int nLine)
{
    if (m_listKifu && nLine >= 0 && nLine < m_listKifu->count())
        m_listKifu->setCurrentRow(nLine);
}

// The document keeps comment lines joined by CR LF; the box shows them with LF.
std::string CTavrineView::GetComment()
{
    if (!m_editComment)
        return {};
    return m_editComment->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}

void CTavrineView::SetComment(const std::string& text)
{
    if (m_editComment)
        m_editComment->setPlainText(Utf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CTavrineView::AddEvalPoint(int nScore, int nMove)
{
    if (g_pDlgEvalGraph)
        g_pDlgEvalGraph->AddPoint(nScore, nMove);
}

void CTavrineView::SetEvalData(const int* pEval, int nCount)
{
    if (g_pDlgEvalGraph)
        g_pDlgEvalGraph->SetData(pEval, nCount);
}

void CTavrineView::SetEvalHandicap(int bHandicap)
{
    if (!g_pDlgEvalGraph)
        return;
    g_pDlgEvalGraph->m_bHandicap = bHandicap;
    g_pDlgEvalGraph->update();
}

// Modeless: it deletes itself when closed.
void CTavrineView::ShowResult(const std::string& text)
{
    new CDlgMessage(this, Utf8(text));
}

void CTavrineView::ShowMessage(const std::string& text)
{
    QMessageBox::information(this, QStringLiteral("Tavrine"), Utf8(text));
}

bool CTavrineView::AskYesNo(const std::string& text)
{
    return AskQuestion(text);
}

// Any modal box or dialog of the program: the program's own, the person's file and settings dialogs,
// a question.
bool CTavrineView::IsBoxOpen()
{
    return QApplication::activeModalWidget() != nullptr;
}

// Played in the background; a machine without sound loses only the click, noted once in the log.
void CTavrineView::PlayPieceSound(int nVolume)
{
    const char* szFile = PieceSoundFile(nVolume);
    if (!szFile)
        return;
    std::string error;
    if (PlayWaveFileAsync(m_strDataDir + "Sound/" + szFile, &error) || m_bSoundFailureLogged)
        return;
    m_bSoundFailureLogged = true;
    OutputLog("駒音を再生できません: " + error + "\r\n", 0x000080, 0);
}

void CTavrineView::ScheduleOnce(int nMilliseconds, std::function<void()> fn)
{
    QTimer::singleShot(nMilliseconds, this, std::move(fn));
}

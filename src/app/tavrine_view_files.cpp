// The board view's record files: open and save with the desktop's dialogs, files dropped on the window,
// the record list's selection moving the cursor, and the refresh after a record was loaded. During a
// network game nothing here interrupts it: open and drop are refused and saving leaves the game running.
#include <memory>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include "app/command_ids.h"
#include "app/dlg_eval_graph.h"
#include "app/product.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"

namespace {

constexpr int TCP_CONNECTED = 2;
constexpr int TCP_STATE_GAME = 10;

void Log(const std::string& text)
{
    OutputLog(text, 0x000000, 0);
}

// The local files of a drag, in their order; anything else (web addresses, text) is no file.
QStringList LocalFiles(const QMimeData* pMime)
{
    QStringList paths;
    if (pMime == nullptr || !pMime->hasUrls())
        return paths;
    for (const QUrl& url : pMime->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// Marks the time a person's press on the record list is handled; the mark ends with the event.
class CListPickFilter : public QObject {
public:
    CListPickFilter(QObject* pParent, std::function<void(bool)> fnMark) : QObject(pParent), m_fnMark(std::move(fnMark)) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const QEvent::Type type = pEvent->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::KeyPress) {
            m_fnMark(true);
            QTimer::singleShot(0, this, [this] { m_fnMark(false); });
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void(bool)> m_fnMark;
};

}  // namespace

QAction* CTavrineView::AddCommand(int nId, const char* szCaption, const QList<QKeySequence>& keys,
                                  std::function<void()> fn)
{
    auto* pAction = new QAction(QString::fromUtf8(szCaption), this);
    pAction->setData(nId);
    pAction->setShortcuts(keys);
    connect(pAction, &QAction::triggered, this, std::move(fn));
    addAction(pAction);
    m_commands.emplace_back(nId, pAction);
    return pAction;
}

void CTavrineView::CreateRecordCommands()
{
    if (m_pDocument)
        m_pFileUiQt = std::make_unique<CRecordFileUiQt>(*m_pDocument, this);
    AddCommand(ID_FILE_OPEN, "棋譜ファイルを開く(&O)...\tCtrl+O", {QKeySequence(Qt::CTRL | Qt::Key_O)},
               [this] { OnFileOpen(); });
    AddCommand(ID_FILE_SAVE, "棋譜ファイルを保存(&S)...\tCtrl+S", {QKeySequence(Qt::CTRL | Qt::Key_S)},
               [this] { OnFileSave(); });
    for (const auto& [nId, pszTip] : {std::pair{ID_FILE_OPEN, "棋譜ファイルを開く"}, {ID_FILE_SAVE, "棋譜ファイルを保存"}})
        GetCommandAction(nId)->setStatusTip(QString::fromUtf8(pszTip));
    CreateClipboardCommands();
    UpdateCommandStates();
}

QMenu* CTavrineView::CreateFileMenu()
{
    return CreateCommandMenu("ファイル", {ID_FILE_OPEN, ID_FILE_SAVE});
}

void CTavrineView::OnFileOpen()
{
    if (!m_pDocument || IsNetworkGameRunning() || !ConfirmDiscardRecord())
        return;
    m_pFlow->GoToMove(0, 1);
    if (m_pDocument->OpenKifFile() == 1)
        RefreshAfterLoad();
}

void CTavrineView::OnFileSave()
{
    SaveRecordFile();
}

bool CTavrineView::SaveRecordFile()
{
    if (!m_pDocument)
        return false;
    // A game goes on while its record is saved, its clock with it (a network game can't be interrupted
    // anyway); only the comment typed so far is stored. Without a game a search is stopped as "停止" does.
    const int nStatus = m_pDocument->m_nGameStatus;
    const bool bGameRunning = nStatus != GAME_STATUS_STOPPED && nStatus != GAME_STATUS_NO_GAME;
    if (!bGameRunning && !IsNetworkGameRunning())
        m_pFlow->GoToMove(0, 1);
    else if (m_editComment)
        m_pDocument->m_strComment[m_pDocument->m_nCurrentMove] = GetComment();
    if (m_pDocument->SaveKifFile() != 1)
        return false;
    MarkRecordUnchanged();
    return true;
}

namespace {

// What a change of the record changes: its KIF text (moves, times, comments, names, result) and the
// evaluations of its moves.
std::string RecordState(const CTavrineDoc& doc)
{
    std::string text;
    doc.GetKifText(&text);
    for (int i = 0; i <= doc.m_nLastMove; i++)
        text += " " + std::to_string(doc.m_nEval[i]);
    return text;
}

}  // namespace

bool CTavrineView::IsRecordModified() const
{
    if (!m_pDocument)
        return false;
    // A comment typed and not yet stored counts as well.
    if (m_editComment && m_editComment->document()->isModified())
        return true;
    // A record without a move or a comment holds nothing to lose (a network start that failed may have
    // left the peer's names and position in it).
    const CTavrineDoc& doc = *m_pDocument;
    if (doc.m_nLastMove == 0 && doc.m_strComment[0].empty())
        return false;
    return RecordState(doc) != m_strUnchangedRecord;
}

void CTavrineView::MarkRecordUnchanged()
{
    if (!m_pDocument)
        return;
    m_strUnchangedRecord = RecordState(*m_pDocument);
    if (m_editComment)
        m_editComment->document()->setModified(false);
}

bool CTavrineView::ConfirmDiscardRecord()
{
    if (!IsRecordModified())
        return true;
    ESaveAnswer answer = ESaveAnswer::CANCEL;
    if (m_fnAskSaveChanges) {
        answer = m_fnAskSaveChanges();
    } else {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tavrine"),
                        QStringLiteral("棋譜が変更されています。保存しますか？"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("破棄"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        const int nButton = box.exec();
        answer = nButton == QMessageBox::Save      ? ESaveAnswer::SAVE
                 : nButton == QMessageBox::Discard ? ESaveAnswer::DISCARD
                                                   : ESaveAnswer::CANCEL;
    }
    if (answer == ESaveAnswer::SAVE)
        return SaveRecordFile();
    return answer == ESaveAnswer::DISCARD;
}

bool CTavrineView::OnDropFiles(const QStringList& paths)
{
    if (!m_pDocument || paths.isEmpty() || IsNetworkGameRunning())
        return false;
    if (paths.size() > 1)
        Log("複数のファイルには対応しません。\r\n");
    const std::string path = paths.front().toStdString();
    Log("ファイルDROP [" + path + "]\r\n");
    // The file is read on a scratch document first, so that one that fails leaves the game running.
    auto pScratch = std::make_unique<CTavrineDoc>();
    pScratch->m_pFileUi = m_pDocument->m_pFileUi;
    if (pScratch->LoadKifFile(path.c_str()) != 1) {
        Log("読み込みに失敗しました。\r\n");
        return false;
    }
    if (!ConfirmDiscardRecord())
        return false;
    m_pFlow->GoToMove(0, 1);
    if (m_pDocument->LoadKifFile(path.c_str()) != 1) {
        Log("読み込みに失敗しました。\r\n");
        return false;
    }
    RefreshAfterLoadAt(2, true);
    return true;
}

void CTavrineView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!LocalFiles(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CTavrineView::dropEvent(QDropEvent* pEvent)
{
    const QStringList paths = LocalFiles(pEvent->mimeData());
    if (paths.isEmpty())
        return;
    pEvent->acceptProposedAction();
    OnDropFiles(paths);
}

void CTavrineView::WireKifuList()
{
    // Only the person's picks count, not the lines the game and the commands set: a pick is a line
    // change while a mouse press or a key press on the list is being handled.
    auto* pFilter = new CListPickFilter(m_listKifu, [this](bool bPicking) { m_bListPicking = bPicking; });
    m_listKifu->installEventFilter(pFilter);
    m_listKifu->viewport()->installEventFilter(pFilter);
    connect(m_listKifu, &QListWidget::currentRowChanged, this, [this](int nRow) {
        if (m_bListPicking && m_pDocument && nRow >= 0 && nRow != m_pDocument->m_nCurrentMove)
            OnKifuListSelChange(nRow);
    });
}

void CTavrineView::OnKifuListSelChange(int nLine)
{
    if (!m_pDocument || IsNetworkGameRunning())
        return;
    CTavrineDoc& doc = *m_pDocument;
    if (nLine < 0 || nLine > doc.m_nLastMove)
        return;
    m_pFlow->GoToMove(1000 + nLine, 1);
    // The log tells where the position stood before.
    if (nLine > 0 && doc.m_Kifu.m_pSST[nLine - 1].m_nStatus == SST_MOVE)
        doc.m_CurrentBoard.CheckSennichite(doc.m_History, doc.m_nCurrentMove, 1);
    setFocus();
}

void CTavrineView::RefreshAfterLoadAt(int nWhere, bool bRecord)
{
    if (!m_pDocument)
        return;
    CTavrineDoc& doc = *m_pDocument;
    m_pFlow->GoToMove(nWhere, 0);
    RebuildKifList();
    // Entry n of the evaluations is move n: the count includes the last move.
    if (g_pDlgEvalGraph)
        g_pDlgEvalGraph->SetData(doc.m_nEval, doc.m_nLastMove + 1);
    if (bRecord) {
        doc.SetPlayersFromNames();
        window()->setWindowTitle(QStringLiteral("Tavrine Ver%1 (64bit版)").arg(QString::fromUtf8(TAVRINE_VERSION)));
    }
    MarkRecordUnchanged();
    Redraw();
    // A record read only up to a bad line says so, with the line, once it is on the board.
    if (bRecord && !doc.m_strLoadWarning.empty() && doc.m_pFileUi)
        doc.m_pFileUi->MessageBox(doc.m_strLoadWarning);
}

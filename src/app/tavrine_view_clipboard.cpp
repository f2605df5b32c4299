// The board view's clipboard: the copy commands of the position and the record as UTF-8 text, and the
// paste that recognises a record or a position and loads it. A pasted text is only ever read as a record
// or a position; one that is neither changes nothing, and a running game is interrupted only once the
// text is known to be readable.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

#include "app/command_ids.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"
#include "shared/info_window.h"

namespace {

struct SCopyCommand {
    int nId;
    const char* szCaption;
    QList<QKeySequence> keys;
    ECopyKind kind;
    const char* szTip;  // status-bar prompt, or null
};

const char* const TIP_KIFU = "棋譜をコピーしてクリップボードに保存";

const SCopyCommand COPY_COMMANDS[] = {
    {ID_EDIT_COPY, "局面コピー - BOD形式(&C)\tCtrl+C",
     {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}, ECopyKind::POSITION_BOD,
     "盤面をコピーしてクリップボードに保存"},
    {ID_COPY_POSITION_CSA, "局面コピー - CSA形式", {}, ECopyKind::POSITION_CSA, nullptr},
    {ID_COPY_POSITION_SFEN, "局面コピー - SFEN形式", {}, ECopyKind::POSITION_SFEN, nullptr},
    {ID_COPY_POSITION_URL, "局面コピー - 棋譜URL", {}, ECopyKind::POSITION_URL, nullptr},
    {ID_COPY_POSITION_URL_MATE, "局面コピー - 棋譜URL(詰将棋モード)", {}, ECopyKind::POSITION_URL_MATE, nullptr},
    {ID_COPY_POSITION_IMAGE_URL, "局面図のURLをコピー", {}, ECopyKind::POSITION_IMAGE_URL, nullptr},
    {ID_COPY_KIF, "棋譜コピー   - KIF形式", {}, ECopyKind::RECORD_KIF, TIP_KIFU},
    {ID_COPY_KI2, "棋譜コピー   - KI2形式 (棋譜コメントあり)", {}, ECopyKind::RECORD_KI2, TIP_KIFU},
    {ID_COPY_KI2_NO_COMMENT, "棋譜コピー   - KI2形式 (棋譜コメントなし)", {}, ECopyKind::RECORD_KI2_NO_COMMENT, TIP_KIFU},
    {ID_COPY_CSA, "棋譜コピー   - CSA形式", {}, ECopyKind::RECORD_CSA, "棋譜(CSA)をコピーしてクリップボードに保存"},
    {ID_COPY_SFEN, "棋譜コピー   - SFEN形式", {}, ECopyKind::RECORD_SFEN, "棋譜(SFEN)をコピーしてクリップボードに保存"},
    {ID_COPY_KIF_URL, "棋譜コピー   - 棋譜URL", {}, ECopyKind::RECORD_URL, nullptr},
};

const char* const SEPARATOR = "---------------------------------------- \r\n";
constexpr std::size_t FAILED_TEXT_SHOWN = 1024;

void Log(const std::string& text)
{
    OutputLog(text, 0x000000, 0);
}

// The clipboard's text as UTF-8: its plain-text bytes decoded as the record files are (CP932 when they
// are not UTF-8); empty when there is none or the bytes are neither.
std::string ClipboardText(const QMimeData* pMime)
{
    std::string text;
    if (pMime == nullptr)
        return text;
    for (const char* szFormat : {"text/plain;charset=utf-8", "text/plain"}) {
        if (pMime->hasFormat(QString::fromLatin1(szFormat))) {
            const QByteArray bytes = pMime->data(QString::fromLatin1(szFormat));
            if (DecodePasteBytes(std::string_view(bytes.constData(), bytes.size()), text))
                return text;
        }
    }
    if (pMime->hasText())
        text = pMime->text().toStdString();
    return text;
}

}  // namespace

void CTavrineView::CreateClipboardCommands()
{
    for (const SCopyCommand& command : COPY_COMMANDS) {
        const ECopyKind kind = command.kind;
        QAction* pAction = AddCommand(command.nId, command.szCaption, command.keys, [this, kind] { OnEditCopy(kind); });
        if (command.szTip)
            pAction->setStatusTip(QString::fromUtf8(command.szTip));
    }
    QAction* pPaste = AddCommand(ID_EDIT_PASTE, "貼り付け   - 局面・棋譜(KIF, KI2, CSA, SFEN)(&P)\tCtrl+V",
                                 {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
                                 [this] { OnEditPaste(); });
    pPaste->setStatusTip(QStringLiteral("クリップボードの局面または棋譜(KIF)を貼り付け"));
    // Paste follows the clipboard: enabled exactly while it holds text.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateCommandStates(); });
}

QMenu* CTavrineView::CreateEditMenu()
{
    std::vector<int> ids;
    for (const SCopyCommand& command : COPY_COMMANDS)
        ids.push_back(command.nId);
    ids.push_back(ID_EDIT_PASTE);
    return CreateCommandMenu("棋譜(&E)", ids);
}

bool CTavrineView::CanPaste() const
{
    const QMimeData* pMime = QApplication::clipboard()->mimeData();
    return pMime != nullptr && pMime->hasText() && !IsNetworkGameRunning();
}

void CTavrineView::OnEditCopy(ECopyKind kind)
{
    if (!m_pDocument)
        return;
    CTavrineDoc& doc = *m_pDocument;
    // An edit of the comment box not yet stored reaches the record.
    if (CopyTakesComment(kind) && m_editComment)
        doc.m_strComment[doc.m_nCurrentMove] = GetComment();
    QApplication::clipboard()->setText(QString::fromStdString(MakeCopyText(doc, kind)));
}

void CTavrineView::OnEditPaste()
{
    if (!m_pDocument || IsNetworkGameRunning())
        return;
    const QMimeData* pMime = QApplication::clipboard()->mimeData();
    if (pMime == nullptr || !pMime->hasText()) {
        ShowMessage("テキストデータはありません。");
        return;
    }
    PasteText(ClipboardText(pMime));
}

bool CTavrineView::PasteText(const std::string& text)
{
    if (!m_pDocument || IsNetworkGameRunning())
        return false;
    const EPasteKind kind = ClassifyPasteText(text);
    if (kind == EPasteKind::NONE) {
        PasteFailed(text);
        return false;
    }
    if (!ConfirmDiscardRecord())
        return false;
    m_pFlow->GoToMove(0, 1);
    if (!IsRecordKind(kind)) {
        PastePosition(kind, text);
        return true;
    }
    Log("棋譜の取り込みを開始します");
    Log(std::string(" (") + RecordKindName(kind) + "形式)\r\n");
    if (!m_pDocument->LoadKifText(RecordKindOf(kind), text)) {
        ShowMessage("棋譜の取り込みに失敗しました\r\n\r\n" + FirstLines(text, 10));
        return false;
    }
    RefreshAfterLoad();
    Log("棋譜の取り込み成功\r\n");
    update();
    return true;
}

void CTavrineView::PastePosition(EPasteKind kind, const std::string& text)
{
    CTavrineDoc& doc = *m_pDocument;
    Log("盤面の取り込みを開始します\r\n");
    doc.m_nPlayerKind[0] = PLAYER_HUMAN;
    doc.m_nPlayerKind[1] = PLAYER_ENGINE;
    doc.m_strName[0].clear();
    doc.m_strName[1].clear();
    if (kind == EPasteKind::POSITION_SFEN)
        doc.InitSFEN(text.c_str());
    else if (kind == EPasteKind::POSITION_CSA)
        doc.InitCSA(text.c_str());
    else
        doc.Init(text.c_str());
    RefreshAfterLoadAt(2, false);
    SetComment(std::string());
    doc.m_CurrentBoard.CalcProgress(1);
    Log("盤面の取り込み成功\r\n");
    update();
}

void CTavrineView::PasteFailed(const std::string& decoded)
{
    // Bytes that did not decode are shown as \xHH, in the log and in the box.
    const std::string text = ShownText(decoded);
    Log("クリップボードからのペースト失敗\r\n");
    Log(SEPARATOR);
    Log(text + "\r\n");
    Log(SEPARATOR);
    // The first bytes, cut at a character's start.
    std::size_t nShown = std::min(text.size(), FAILED_TEXT_SHOWN);
    while (nShown > 0 && nShown < text.size() && (static_cast<unsigned char>(text[nShown]) & 0xC0) == 0x80)
        nShown--;
    ShowMessage("盤面の取り込みに失敗しました\r\n\r\n" + text.substr(0, nShown));
    update();
}

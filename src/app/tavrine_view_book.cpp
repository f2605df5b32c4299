// The "定跡" menu: reloading, saving, registering and clearing the books, and the book evaluation.
// Registration and evaluation run in the tool worker; the books change only while no search and no other
// tool runs.
#include <QMetaObject>

#include <cstdio>
#include <memory>

#include "app/command_ids.h"
#include "app/tavrine_view.h"
#include "records/tavrine_doc.h"
#include "search/engine_data.h"
#include "shared/info_window.h"
#include "tools/book_eval.h"
#include "tools/book_register.h"

namespace {

std::string BookFileName(int nIndex)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Book%02d.dat", nIndex);
    return name;
}

}  // namespace

void CTavrineView::CreateBookCommands()
{
    AddViewCommand(ID_BOOK_RELOAD, "定跡ファイルの再読み込み", [this] { OnBookReload(); });
    AddViewCommand(ID_BOOK_SAVE, "定跡の保存", [this] { OnBookSave(); });
    AddViewCommand(ID_BOOK_REGISTER, "定跡の登録", [this] { OnBookRegister(); });
    AddViewCommand(ID_BOOK_CLEAR, "定跡のクリア", [this] { OnBookClear(); });
    AddViewCommand(ID_BOOK_SET_EVAL, "定跡(2)に評価値をセット", [this] { OnBookSetEval(); });
}

bool CTavrineView::RefuseBookChange()
{
    if (g_pEngineData == nullptr)
        return true;
    if (RefuseWhileToolRuns())
        return true;
    // A search reads the books; a game would start one at any move.
    if (IsGameOrSearchUnderWay()) {
        ShowMessage("探索中・対局中は定跡を変更できません。");
        return true;
    }
    return false;
}

// Reading and writing the books takes as long as they are large: the tool worker does it while the window
// goes on, and the book commands are greyed until it has ended (no game, search or tool meanwhile).
void CTavrineView::StartBookJob(std::function<void()> fnJob)
{
    m_bBookJobRunning = true;
    const bool bStarted = m_toolWorker.Start([fnJob = std::move(fnJob)](const CToolRun&) { fnJob(); }, {},
                                             [this] { m_bBookJobRunning = false; });
    if (!bStarted) {
        m_bBookJobRunning = false;
        ShowMessage(TOOL_BUSY_TEXT);
    }
}

bool CTavrineView::IsBookJobRunning() const
{
    return m_bBookJobRunning || m_toolWorker.IsRunning();
}

bool CTavrineView::RefuseBookRead()
{
    if (!IsBookJobRunning())
        return false;
    ShowMessage(TOOL_BUSY_TEXT);
    return true;
}

void CTavrineView::OnBookReload()
{
    if (RefuseBookChange())
        return;
    CEngineData* pEngine = g_pEngineData;
    StartBookJob([pEngine, dataDir = m_strDataDir] { pEngine->LoadBooks(dataDir); });
}

void CTavrineView::OnBookSave()
{
    if (g_pEngineData == nullptr)
        return;
    // A running registration or evaluation is still changing the books.
    if (RefuseWhileToolRuns())
        return;
    if (!AskYesNo("定跡を保存しますか？"))
        return;
    CBook* pBooks = g_pEngineData->m_Book;
    StartBookJob([pBooks, dataDir = m_strDataDir] {
        for (int i = 0; i < CBook::BOOK_NUM; i++)
            pBooks[i].Save(dataDir + BookFileName(i));
    });
}

void CTavrineView::OnBookRegister()
{
    if (RefuseBookChange())
        return;
    const std::string root = ToolRootDir();
    CBookRegisterHooks hooks;
    hooks.m_fnMessageBox = [this](const std::string& text) {
        QMetaObject::invokeMethod(this, [this, text] { ShowMessage(text); }, Qt::QueuedConnection);
    };
    CBook* pBooks = g_pEngineData->m_Book;
    // A book whose file was missing has no storage yet: it is registered into as an empty book.
    for (int i = 0; i < CBook::BOOK_NUM; i++) {
        if (pBooks[i].m_pRoot == nullptr && !pBooks[i].IsLoadFailed())
            pBooks[i].Init(0, 0);
    }
    m_toolWorker.Start(
        [pBooks, root, hooks](const CToolRun&) {
            RegisterAllBooks(std::span<CBook, CBook::BOOK_NUM>(pBooks, CBook::BOOK_NUM), root, hooks);
        },
        {}, {});
}

void CTavrineView::OnBookClear()
{
    if (RefuseBookChange())
        return;
    if (!AskYesNo("メモリ上の定跡データをクリアしますか？"))
        return;
    g_pEngineData->ClearBooks();
    OutputLog("\r\nメモリ上の定跡データをクリアしました。（定跡ファイルは変更していません）\r\n\r\n", 0x000000, 0);
}

void CTavrineView::OnBookSetEval()
{
    if (RefuseBookChange())
        return;
    if (!AskYesNo("BOOK00_2から登録した定跡に対して評価値をセットします。\n続行しますか？"))
        return;
    if (m_pSearchDoor == nullptr) {
        ShowMessage("探索エンジンがありません。");
        return;
    }
    OutputLog("----\r\n", 0x000000, 0);
    OutputLog("BOOK00_2から登録した定跡に対して評価値をセット\r\n", 0x000000, 0);
    CDoorToolSearch* pSearch = ToolSearch();
    CBook* pBook = &g_pEngineData->m_Book[0];
    // The end message, shown once the run is over.
    auto pEndText = std::make_shared<std::string>();
    m_toolWorker.Start(
        [pBook, pSearch, pEndText](const CToolRun& run) {
            CBookEvalHooks hooks;
            hooks.m_fnMessage = [pEndText](const std::string& text) { *pEndText = text; };
            CBookEval(*pBook, *pSearch, {}, hooks, run).Run();
        },
        [this](int, int, const std::string& text) { SetStatusText(1, text); },
        [this, pEndText] {
            if (!pEndText->empty())
                ShowMessage(*pEndText);
        },
        pSearch);
}

#include "app/tavrine_view.h"

#include "app/chat_dlg.h"
#include "app/dlg_setting.h"
#include "app/qt_message_receiver.h"
#include "app/tavrine_view_fallback.h"
#include "records/tavrine_doc.h"
#include "search/search_request.h"
#include "shared/info_window.h"
#include "shared/tree_view.h"
#include "shared/setting.h"
#include "shared/utility.h"

namespace {

constexpr COLORREF LOG_ERROR = 0x000080;

std::string DefaultDataDir()
{
    return GetExeDir() + "Data/";
}

}  // namespace

CTavrineView::CTavrineView(CTavrineDoc* pDoc, QWidget* pParent, std::string strDataDir)
    : QWidget(pParent), m_pDocument(pDoc), m_strDataDir(strDataDir.empty() ? DefaultDataDir() : strDataDir)
{
    LoadKomaImage();
    LoadBoardImage();
    CreateWorkBuffers();
    MakeFlow(nullptr);
    CreateCommands();
    CreateRecordCommands();
    // The whole client area is painted by paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A lifted piece follows the mouse also between the two clicks of a move.
    setMouseTracking(true);
}

CTavrineView::~CTavrineView()
{
    if (g_pDlgTreeView && m_pReceiver && g_pDlgTreeView->m_hViewWnd == m_pReceiver.get())
        g_pDlgTreeView->m_hViewWnd = nullptr;
    if (m_pSearchDoor) {
        m_pSearchDoor->Stop();
        m_pSearchDoor->SetReceiver(nullptr);
    }
    // A client still logged in to a game server says goodbye before the link closes: the close hands the
    // queued "LOGOUT" to the system without waiting.
    if (m_pDocument && m_pDocument->m_nTcpMode == 0 && m_tcp.IsClient() && m_tcp.GetConnectState() == 2) {
        OutputLog("[TCP] 接続中のためLOGOUT送信して切断\r\n", 0x000000, 0);
        m_tcp.Send("LOGOUT\n");
        m_tcp.Close();
        if (g_pDlgChat)
            g_pDlgChat->SetChatUser({});
    }
    // The chat window outlives the view and its link.
    if (g_pDlgChat && g_pDlgChat->m_pTcp == &m_tcp)
        g_pDlgChat->m_pTcp = nullptr;
    if (m_nTimerId != 0) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    // The learning dialogs stop what runs as they close: they go while the game flow is still here.
    delete m_pDialogGA;
    m_pDialogGA = nullptr;
    delete m_pDlgLearn;
    m_pDlgLearn = nullptr;
    // The links go with the members, in reverse order of declaration: library, TCP, serial 1, serial 0.
}

void CTavrineView::LoadKomaImage()
{
    const std::string strName = g_pSetting ? g_pSetting->m_strKomaImgFile : std::string("駒_１文字");
    std::string path = m_strDataDir + strName + ".png";
    OutputLog("駒画像データ読み込み [" + path + "]\r\n", 0x000000, 0);
    int bLoaded = m_dibKoma.LoadFile(path);
    if (!bLoaded) {
        path = m_strDataDir + KOMA_IMG_FALLBACK + std::string(".png");
        OutputLog("駒画像データ読み込み [" + path + "]\r\n", 0x000000, 0);
        bLoaded = m_dibKoma.LoadFile(path);
    }
    if (!bLoaded) {
        OutputLog("駒画像データ読み込みに失敗しました\r\n", LOG_ERROR, 0);
        // Pieces drawn in code, unless an earlier sheet is still there.
        if (m_dibKoma.GetWidth() == 0)
            MakeFallbackKomaSheet(m_dibKoma);
    }
    m_nImageGeneration++;
}

void CTavrineView::LoadBoardImage()
{
    const std::string path = m_strDataDir + "board.jpg";
    OutputLog("盤画像データ読み込み [" + path + "]\r\n", 0x000000, 0);
    if (!m_dibBoard.LoadFile(path)) {
        OutputLog("盤画像データ読み込みに失敗しました\r\n", LOG_ERROR, 0);
        MakeFallbackBoard(m_dibBoard);
    }
    m_nImageGeneration++;
}

void CTavrineView::CreateWorkBuffers()
{
    const int nBitCount = m_dibKoma.GetBitCount();
    const auto make = [nBitCount](CDib& dib, int nWidth, int nHeight) {
        dib.Create(nWidth, nHeight, nBitCount);
        dib.CreateSection();
    };
    make(m_dibBoardBuf, m_nBoardWidth + 1, m_nBoardHeight + 1);
    make(m_dibHand[0], 76, 449);
    make(m_dibHand[1], 76, 449);
    make(m_dibDrag, 64, 68);
    make(m_dibDragSave, 64, 68);
}

// The end of a game: the closing report, the series record, the links closed and the next series game.
#include <cstdio>
#include <filesystem>

#include "game/game_flow.h"
#include "game/game_view.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/system_info.h"
#include "records/tavrine_doc.h"
#include "remote/com_port.h"
#include "remote/sikou_dll.h"
#include "remote/tcp.h"
#include "shared/info_window.h"
#include "shared/utility.h"

namespace {

constexpr int SERIAL_START_PAUSE_MS = 30000;  // a serial-port opponent that moves second gets time to reset

}  // namespace

void CGameFlow::LogEndReport()
{
    const int nHits = m_Doc.m_nPredictHits;
    const int nCount = m_Doc.m_nPredictCount;
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "相手の手予想 正解数:%d/%d (%d%%)\r\n", nHits, nCount,
                  nCount == 0 ? 0 : nHits * 100 / nCount);
    Log(buffer, 0x000000, 5);
    const int* t = m_Doc.m_nTotalTime;
    std::snprintf(buffer, sizeof(buffer), "消費時間：　先手:%d:%02d 後手:%d:%02d\r\n", t[0] / 60, t[0] % 60, t[1] / 60,
                  t[1] % 60);
    Log(buffer, 0x000000, 5);
    m_Doc.m_strEndTime = GetDateTimeText();
    Log("終了日時：" + m_Doc.m_strEndTime + "\r\n", 0x000000, 5);
    Log("■■■■■■　対局終了　■■■■■■\r\n", 0x000000, 5);
    if (m_Doc.m_bRenzoku)
        LogSeriesLine();
    std::string kif;
    m_Doc.GetKifText(&kif);
    Log("\r\n" + kif + "\r\n", 0x000000, 5);
}

// "<prefix>_<game number>_<勝|分|負>.kif" in the KIF folder, the folder created when missing.
void CGameFlow::SaveSeriesRecord()
{
    const std::string folder = m_Files.strKifFolder.empty() ? GetExeDirPath() + "/KIF" : m_Files.strKifFolder;
    const int nWinner = m_Doc.m_nWinner;
    const char* szWord = nWinner == -1                                                  ? "分"
                         : (nWinner == 0 || nWinner == 1) && m_Doc.m_nPlayerKind[nWinner] == PLAYER_ENGINE ? "勝"
                                                                                        : "負";
    char number[16];
    std::snprintf(number, sizeof(number), "%03d", m_Doc.m_nRenzokuTotal - m_Doc.m_nRenzokuRest);
    const std::string path = folder + "/" + m_Doc.m_strKifPrefix + "_" + number + "_" + szWord + ".kif";
    Log("KIFファイル保存 [" + path + "]\r\n", 0x000000, 5);

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string kif;
    std::string bytes;
    m_Doc.GetKifText(&kif);
    std::string error;
    if (!Utf8ToCp932(kif, bytes))
        bytes = kif;  // a text outside CP932 is kept as it is rather than lost
    if (!WriteFileAtomically(path, bytes, &error)) {
        const std::string text = "KIFファイル[" + path + "]が書き込みオープンできません。";
        Log(text + "\r\n", 0x000080, 0);
        m_View.ShowMessage(text + "\n" + error);
    }
}

void CGameFlow::CloseLinks()
{
    for (CComPort* pPort : m_Links.pComPort) {
        if (pPort != nullptr)
            pPort->Close();
    }
    Log("シリアルポートCLOSE完了\r\n", 0x808000, 5);
    const bool bSikou = m_Doc.m_nPlayerKind[0] == PLAYER_SIKOU_DLL || m_Doc.m_nPlayerKind[1] == PLAYER_SIKOU_DLL;
    if (bSikou && m_Links.pSikouDll != nullptr && m_Links.pSikouDll->IsLoaded()) {
        m_Links.pSikouDll->End();
        Log("【SIKOU.DLL】 終了処理完了\r\n", 0x808000, 5);
    }
}

void CGameFlow::GameEnd()
{
    Log("CTavrineView::GameEnd() 対局終了処理\r\n", 0x808000, 5);
    if (g_pInfoWindow != nullptr)
        g_pInfoWindow->m_bWindowOutput = 1;
    m_Doc.m_nGameStatus = GAME_STATUS_NO_GAME;
    m_Doc.m_nTcpState = 0;
    m_bVerdictPending = false;
    m_bPeerResignHeld = false;
    m_nGeneration++;  // whatever of this game still arrives is dropped
    m_nSearchTag = -1;
    LogEndReport();
    if (m_Doc.m_bRenzoku)
        SaveSeriesRecord();
    CloseLinks();
    m_View.UpdateStatusText();
    m_View.RedrawInfo();
    if (m_Doc.m_bRenzoku && m_Doc.m_nRenzokuRest > 0)
        StartNextSeriesGame();
    else if (m_Doc.m_bRenzoku)
        m_View.SetTitle(SeriesTitle());  // the last game's result counted in
}

void CGameFlow::StartNextSeriesGame()
{
    m_Doc.SwapSides();
    m_bSeriesGamePending = true;
    const int nGeneration = m_nGeneration;
    auto next = [this, nGeneration] {
        // A new game or a stop in the meantime cancels the series' next game.
        if (m_nGeneration == nGeneration && m_Doc.m_nGameStatus == GAME_STATUS_NO_GAME)
            ContinueNextSeriesGame();
        else
            m_bSeriesGamePending = false;
    };
    if (m_Doc.m_nPlayerKind[1] == PLAYER_COM && m_Doc.m_nPlayerKind[0] != PLAYER_COM)
        m_View.ScheduleOnce(SERIAL_START_PAUSE_MS, next);
    else
        ContinueNextSeriesGame();
}

void CGameFlow::ContinueNextSeriesGame()
{
    m_Doc.m_nRenzokuRest--;
    const bool bServer = m_Doc.m_nPlayerKind[0] == PLAYER_TCP_SERVER || m_Doc.m_nPlayerKind[1] == PLAYER_TCP_SERVER;
    if (m_Doc.m_bEvenBoard && bServer && !m_EvenBoards.empty()) {
        // Every position is played twice, the players exchanging sides in between.
        const int nCounted = m_Doc.m_nResultCount[0] + m_Doc.m_nResultCount[1] + m_Doc.m_nResultCount[2];
        if (nCounted % 2 == 0) {
            TakeNextEvenBoard();
            if (m_nEvenBoardIdx >= static_cast<int>(m_EvenBoards.size())) {
                m_nEvenBoardIdx = 0;
                Log("＝＝＝開始盤面ファイルの先頭から再実行\r\n", 0x000000, 5);
            }
        }
        // Never on from the last game's final position: the series ends instead.
        if (!SetUpEvenBoard(true)) {
            m_bSeriesGamePending = false;
            m_Doc.m_nRenzokuRest = 0;
            if (m_Links.pTcp != nullptr)
                m_Links.pTcp->Close();
            m_View.SetTitle(SeriesTitle());
            m_View.UpdateStatusText();
            return;
        }
    } else {
        m_Doc.Init(0);
    }
    Log("対局開始\r\n", 0x808000, 3);
    GameStart();
}

// The 500 ms timer: running clocks, the search's progress, the network keep-alive and the one-to-one
// server's login watch.
#include <cstdio>

#include "game/game_flow.h"
#include "game/game_search.h"
#include "game/game_view.h"
#include "records/tavrine_doc.h"
#include "remote/tcp.h"

namespace {

constexpr int KEEP_ALIVE_TICKS = 1200;  // an empty line after more ticks than this (about ten minutes)

std::string LocalTimeLine()
{
    const std::tm local = LocalTimeNow();
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%d/%02d/%02d %02d:%02d:%02d\r\n", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

}  // namespace

void CGameFlow::OnTimer()
{
    if (m_Doc.m_nGameStatus <= GAME_STATUS_PICKED)
        m_View.RedrawInfo();
    std::string progress;
    if (m_pSearch != nullptr && m_pSearch->GetProgressText(&progress))
        m_View.SetStatusText(1, progress);
    if (++m_nKeepAliveTicks > KEEP_ALIVE_TICKS) {
        m_nKeepAliveTicks = 0;
        CTcp* pTcp = m_Links.pTcp;
        if (pTcp != nullptr && pTcp->GetConnectState() == 2 && pTcp->GetExtMode()) {
            pTcp->Send("\n");
            if (pTcp->GetConnectState() == 2 && pTcp->GetExtMode())
                m_View.ChatAppend(LocalTimeLine(), 0x005050);  // the chat shows the connection is alive
        }
    }
    WatchServerLogin();
}

// The extended server mode: chat, list and error lines in every state, the confirmed extended login, the
// game name (given, or picked from the players who wait) and the player list.
#include "platform/codepage.h"
#include "protocol/chat_text.h"
#include "protocol/net_protocol.h"
#include "protocol/peer_text.h"
#include "records/tavrine_doc.h"

// True when the line was the chat server's (nothing else happens with it then).
bool CNetProtocol::OnChatServerLine(const std::string& line)
{
    const std::string logLine = EscapeForLog(line) + "\r\n";
    if (LineBegins(line, "##[ERROR]")) {
        // The state stays: a refused "%%GAME" or "%%WHO" leaves the exchange where it was.
        Log(logLine, 0x000080);
        m_Host.ShowMessage(line);
        return true;
    }
    if (LineBegins(line, "##[CHAT]")) {
        std::string text;
        if (ChatTextOfLine(line, &text)) {
            m_Host.ChatLine(text + "\r\n");
            Log(EscapeForLog(line.substr(0, 9)) + EscapeForLog(text) + "\r\n");
        } else {
            Log(logLine);
        }
        return true;
    }
    if (LineBegins(line, "##[LIST]")) {
        m_Host.ChatAppend(line + "\r\n", 0x006400);
        Log(logLine);
        return true;
    }
    if (LineBegins(line, "##[WHO]") && m_Doc.m_nTcpState != TCP_STATE_WHO_LIST) {
        m_Host.ChatAppend(line + "\r\n", 0x808000);
        Log(logLine);
        return true;
    }
    return false;
}

void CNetProtocol::OnExtLogin()
{
    Log("TCP:【拡張モード】接続ＯＫ\r\n");
    m_Host.SetStatusText("TCP:【拡張モード】接続ＯＫ");
    m_bTcpExtLogin = 1;
    m_Host.SetLinkExtMode(1);
    if (!m_Host.IsChatWindowShown())
        m_Host.ShowChatWindow();
    m_Host.SetChatUser(m_Doc.m_strTcpUserName);
    if (m_Doc.m_nTcpState == TCP_STATE_LOGIN_ONLY_EXT) {
        m_Doc.m_nTcpState = TCP_STATE_CHAT;
        return;
    }
    if (m_Doc.m_nTcpGameNameMode == 0 && !m_Doc.m_strTcpGameName.empty()) {
        // This program asks for the side the remote player was not set up for.
        std::string sign;
        if (m_Doc.m_bTcpGameNameNoSpecifi)
            sign = "*";
        else if (m_Doc.m_nPlayerKind[0] == PLAYER_TCP_CLIENT)
            sign = "-";
        else if (m_Doc.m_nPlayerKind[1] == PLAYER_TCP_CLIENT)
            sign = "+";
        if (sign.empty()) {
            Log("【エラー】TCP:予期しない状態\r\n", 0x000080);
            return;
        }
        SendGameName(m_Doc.m_strTcpGameName, sign, 0);
        return;
    }
    if (!Send("%%WHO\n", "%%WHO"))
        return;
    m_Doc.m_nTcpState = TCP_STATE_WHO_LIST;
    m_strWhoList.clear();
}

void CNetProtocol::OnWhoListLine(const std::string& line)
{
    if (!LineBegins(line, "##[WHO]")) {
        Log("TCP:【拡張モード】WHO結果の受信中: 想定外の文字列を受信\r\n", 0x000080);
        return;
    }
    if (LineBegins(line, "##[WHO] +OK")) {
        OnWhoListEnd();
        return;
    }
    std::string entry = line.size() > 8 ? line.substr(8) : std::string();
    entry.resize(entry.find_last_not_of(" \t\r\n") + 1);
    if (entry.find("game_waiting") != std::string::npos && m_strWhoList.size() < WHO_LIST_MAX)
        m_strWhoList.push_back(entry);
}

void CNetProtocol::OnWhoListEnd()
{
    Log("TCP:【拡張モード】WHO結果の受信終了\r\n");
    if (m_strWhoList.empty()) {
        m_Host.ShowMessage("待ち状態のユーザが誰もいません");
        StopBeforeGame("TCP:【拡張モード】対局停止 (待ち状態のユーザが誰もいません)\r\n");
        return;
    }
    // The dialog runs its own message loop: lines arriving meanwhile may touch the list.
    const std::vector<std::string> entries = m_strWhoList;
    std::string chosen;
    if (!m_Host.ChooseGameName(entries, &chosen)) {
        if (m_Doc.m_nTcpState == TCP_STATE_WHO_LIST)
            StopBeforeGame("TCP:【拡張モード】対局停止\r\n");
        return;
    }
    if (m_Doc.m_nTcpState != TCP_STATE_WHO_LIST)
        return;  // the exchange ended while the dialog was open
    // "... game_name sign": the last character is the side the waiting player asked for, the game name
    // the word before the last blank.
    const char cTheirs = chosen.empty() ? '\0' : chosen.back();
    std::string sign;
    if (cTheirs == '+')
        sign = "-";
    else if (cTheirs == '-')
        sign = "+";
    else if (cTheirs == '*' && m_Doc.m_nPlayerKind[0] == PLAYER_TCP_CLIENT)
        sign = "-";
    else if (cTheirs == '*' && m_Doc.m_nPlayerKind[1] == PLAYER_TCP_CLIENT)
        sign = "+";
    if (sign.empty()) {
        Log("【エラー】TCP:予期しない状態\r\n", 0x000080);
        return;
    }
    const std::size_t lastBlank = chosen.rfind(' ');
    std::string name = chosen;
    if (lastBlank != std::string::npos) {
        name = chosen.substr(0, lastBlank);
        const std::size_t before = name.rfind(' ');
        if (before != std::string::npos)
            name = name.substr(before + 1);
    }
    SendGameName(name, sign, cTheirs == '*');
}

// The person's game is called off before it began: "LOGOUT", the link closed, chatting off.
void CNetProtocol::StopBeforeGame(const std::string& logText)
{
    Log(logText);
    m_Host.SetStatusText("対局停止");
    LogoutAndClose(0);
    m_Doc.m_nTcpState = TCP_STATE_CLOSED;
    m_Host.SetChatUser("");
    m_Host.ExchangeEnded("");
}

void CNetProtocol::SendGameName(const std::string& name, const std::string& sign, int bSideFree)
{
    m_Doc.m_strTcpGameName = name;
    m_Doc.m_strTcpGameSide = sign;
    m_Doc.m_bTcpGameSideFree = bSideFree;
    if (!Send("%%GAME " + name + " " + sign + "\n", "%%GAME"))
        return;
    m_Doc.m_nTcpState = TCP_STATE_WAIT_SUMMARY;
    Log("TCP:【拡張モード】GameName送信完了->対局待ち\r\n");
    m_Host.SetStatusText("TCP:【拡張モード】GameName送信完了->対局待ち");
}

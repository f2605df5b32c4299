// The network game between the link and the protocol session.
#include "game/game_flow.h"
#include "records/tavrine_doc.h"

void CGameFlow::OnTcpReceived(WPARAM, LPARAM) {}

void CGameFlow::TcpLoginOnly(const CTcpLoginValues&) {}

void CGameFlow::TcpLogout() {}

CTcpLoginValues CGameFlow::LoginValuesFromDoc() const
{
    CTcpLoginValues values;
    values.bKeepPasswd = m_Doc.m_bTcpKeepPasswd;
    values.strPassword = m_Doc.m_strTcpPassword;
    values.strAddress = m_Doc.m_strTcpClientIp;
    values.nPort = m_Doc.m_nTcpClientPort;
    values.strUser = m_Doc.m_strTcpUserName;
    return values;
}

bool CGameFlow::CanTcpLoginOnly() const
{
    return false;
}

bool CGameFlow::CanTcpLogout() const
{
    return false;
}

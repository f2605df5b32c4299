#include "protocol/net_protocol.h"

#include "records/tavrine_doc.h"

CNetProtocol::CNetProtocol(CTavrineDoc& doc, INetProtocolHost& host) : m_Doc(doc), m_Host(host) {}

void CNetProtocol::OnLine(const std::string&) {}

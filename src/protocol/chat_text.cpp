#include "protocol/chat_text.h"

bool MakeChatSendLine(const std::string&, std::string* pLine)
{
    pLine->clear();
    return false;
}

bool ChatTextOfLine(const std::string&, std::string* pText)
{
    pText->clear();
    return false;
}

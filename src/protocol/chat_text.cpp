#include "protocol/chat_text.h"

#include "platform/codepage.h"
#include "platform/textwidth.h"

namespace {

// The chat's limits: room for 1,024 UTF-16 units, and 1,023 bytes (the window's width too).
constexpr std::size_t CHAT_UTF16_MAX = 1024;
constexpr std::size_t CHAT_BYTES_MAX = 1023;

std::string WithoutLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != '\r' && ch != '\n')
            out += ch;
    return out;
}

// UTF-16 units of valid UTF-8: two for a character beyond the basic plane.
std::size_t Utf16Length(const std::string& utf8)
{
    std::size_t nUnits = 0;
    std::size_t pos = 0;
    char32_t ch = 0;
    std::size_t nLength = 0;
    while (DecodeUtf8At(utf8, pos, ch, nLength)) {
        nUnits += ch >= 0x10000 ? 2 : 1;
        pos += nLength;
    }
    return nUnits;
}

}  // namespace

bool MakeChatSendLine(const std::string& strTyped, std::string* pLine)
{
    pLine->clear();
    const std::string text = WithoutLineEnds(strTyped);
    if (text.empty() || !IsValidUtf8(text) || Utf16Length(text) > CHAT_UTF16_MAX || text.size() > CHAT_BYTES_MAX)
        return false;
    // A text that begins with "%" is a server command, sent as typed.
    *pLine = (text[0] == '%' ? text : "%%CHAT " + text) + "\n";
    return true;
}

bool ChatTextOfLine(const std::string& line, std::string* pText)
{
    pText->clear();
    std::string text = WithoutLineEnds(line.size() > 8 ? line.substr(8) : std::string());
    text.resize(text.find_last_not_of(" \t\v\f") + 1);
    if (!IsValidUtf8(text) || Utf16Length(text) > CHAT_UTF16_MAX ||
        DisplayWidth(text) > static_cast<int>(CHAT_BYTES_MAX))
        return false;
    *pText = text;
    return true;
}

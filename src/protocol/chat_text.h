// The texts of the server chat: what a typed line sends, and what a received chat line shows. Both keep
// protocol lines out of a text (no line ends inside) and hold the length limits of the chat.
#pragma once
#include <string>

// The line the chat window sends for a typed text: "%%CHAT " + text + "\n", or a text that begins with
// "%" unchanged + "\n" (a server command). CR and LF are taken out of the text first. False, with nothing
// to send, for an empty text or one that is not valid UTF-8 or too long (1,024 UTF-16 units, 1,023 UTF-8
// bytes).
bool MakeChatSendLine(const std::string& strTyped, std::string* pLine);

// The text of a "##[CHAT]" line for the chat window (the rest after the tag without CR or LF, trailing
// blanks cut). False when it is not valid UTF-8 or too long for the window (1,024 UTF-16 units, display
// width 1,023).
bool ChatTextOfLine(const std::string& line, std::string* pText);

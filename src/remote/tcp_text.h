// Texts of the TCP link that other layers log too.
#pragma once
#include <string>
#include <string_view>

// A character a login name may hold: A-Z, a-z, 0-9, '_', '@', '.' and '-'.
bool IsNameChar(char ch);

// A line as the log may show it: a login line has all after its name masked, "LOGIN name ********[ x1]".
// A line is taken for a login when its first word reads "login" in any case with blanks, control bytes
// (zero bytes among them) and other bytes no protocol word holds left out before and inside it; the name
// is the run of name characters after one separator byte. Only a server's reply "LOGIN:name OK" and a
// login that sends no password show in full; other lines are unchanged. Then every password this program
// knows (CInfoWindow::AddSecret), however short, is masked wherever it stands in a login line, the name
// too; in other lines the log itself masks them.
std::string MaskLoginLine(std::string_view line);

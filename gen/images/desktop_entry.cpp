#include "desktop_entry.h"

namespace {

// A value's text with the characters that the entry format escapes written as escapes.
std::string EscapeValue(const std::string& str)
{
    std::string out;
    for (char c : str) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

// The program path as one argument of the Exec key: quoted when it holds a character that would
// split or be expanded, with the characters that are special inside quotes escaped.
std::string ExecArgument(const std::string& strPath)
{
    const std::string special = " \t\n\"'\\><~|&;$*?#()`";
    if (strPath.find_first_of(special) == std::string::npos && strPath.find('%') == std::string::npos)
        return strPath;
    std::string out = "\"";
    for (char c : strPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string MakeDesktopEntry(const std::string& strProgramPath, const std::string& strIconPath)
{
    std::string out = "[Desktop Entry]\n";
    out += "Type=Application\n";
    out += "Name=Tavrine\n";
    out += "Comment=Play and study shogi\n";
    out += "Comment[ja]=将棋の対局と棋譜の検討\n";
    out += "Exec=" + EscapeValue(ExecArgument(strProgramPath)) + " %f\n";
    out += "Icon=" + EscapeValue(strIconPath) + "\n";
    out += "Categories=Game;BoardGame;\n";
    out += "Terminal=false\n";
    return out;
}

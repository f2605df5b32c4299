#include "protocol/peer_text.h"

namespace {

bool IsNameChar(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '@' || ch == '.' || ch == '-';
}

}  // namespace

bool LineBegins(const std::string& line, const char* szWord)
{
    return line.rfind(szWord, 0) == 0;
}

bool IsValidPeerName(const std::string& name)
{
    if (name.empty() || name.size() > PEER_NAME_MAX)
        return false;
    for (char ch : name)
        if (!IsNameChar(ch))
            return false;
    return true;
}

std::string CleanPeerName(const std::string& name)
{
    std::string out;
    for (char ch : name) {
        if (out.size() >= PEER_NAME_MAX)
            break;
        if (IsNameChar(ch))
            out += ch;
    }
    return out;
}

std::string MaskLoginLine(const std::string& line)
{
    if (!LineBegins(line, "LOGIN "))
        return line;
    const std::size_t nameEnd = line.find(' ', 6);
    if (nameEnd == std::string::npos)
        return line;
    // The password is the word after the name; what follows it (" x1") is kept.
    const std::size_t passwordEnd = line.find(' ', nameEnd + 1);
    std::string masked = line.substr(0, nameEnd) + " ********";
    if (passwordEnd != std::string::npos)
        masked += line.substr(passwordEnd);
    return masked;
}

int CsaMoveSeconds(const std::string& line)
{
    // A move text is seven characters: sign, from, to and the piece.
    if (line.size() <= 8 || line[7] != ',' || line[8] != 'T')
        return 0;
    int nSeconds = 0;
    for (std::size_t i = 9; i < line.size() && line[i] >= '0' && line[i] <= '9'; i++) {
        if (nSeconds >= 10000000)
            return 0;  // no game lasts that long: not a time
        nSeconds = nSeconds * 10 + (line[i] - '0');
    }
    return nSeconds;
}

bool CsaMoveTimed(const std::string& line)
{
    return line.size() > 9 && line[7] == ',' && line[8] == 'T' && line[9] >= '0' && line[9] <= '9';
}

bool IsCsaMoveText(const std::string& line)
{
    static const char* const s_szPieces[] = {"FU", "KY", "KE", "GI", "KI", "KA", "HI", "OU",
                                             "TO", "NY", "NK", "NG", "UM", "RY"};
    if (line.size() < 7 || (line[0] != '+' && line[0] != '-'))
        return false;
    for (int i = 1; i <= 4; i++)
        if (line[i] < '0' || line[i] > '9')
            return false;
    if (line.size() > 7 && line[7] != ',')
        return false;
    for (const char* szPiece : s_szPieces)
        if (line.compare(5, 2, szPiece) == 0)
            return true;
    return false;
}

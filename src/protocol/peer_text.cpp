/*
 * These helpers check the peer's text. They test a line's leading word, check or clean a login
 * name to the allowed characters and length, read the ",T" seconds after a CSA move or special
 * word, and check that a line has the shape of a CSA move.
 */
#include "protocol/peer_text.h"

bool LineBegins(const std::string& line, const char* szWord)
{
    // rfind starting at index 0 can only match at position 0, so this is a prefix test that never
    // searches further into the line.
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

// Characters failing IsNameChar are dropped rather than refused. Kept characters stop at
// PEER_NAME_MAX, so a long name keeps only its first 32 allowed bytes.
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

CsaTimeRead ReadCsaMoveTime(const std::string& line, long long nMaxCount, long long* pCount)
{
    // A move text is seven characters: sign, from, to and the piece; a special word ("%TORYO") runs to
    // the comma.
    *pCount = 0;
    // For "+7776FU,T12" the comma is taken at 7 and the digits from 9 give 12. For "%TORYO,T5" the
    // comma is found at 6 and the count is 5.
    const std::size_t nComma = !line.empty() && line[0] == '%' ? line.find(',') : 7;
    if (nComma == std::string::npos || line.size() <= nComma + 2 || line[nComma] != ',' ||
        line[nComma + 1] != 'T' || line[nComma + 2] < '0' || line[nComma + 2] > '9')
        return CSA_TIME_NONE;
    long long nCount = 0;
    for (std::size_t i = nComma + 2; i < line.size() && line[i] >= '0' && line[i] <= '9'; i++) {
        nCount = nCount * 10 + (line[i] - '0');
        // The count is checked after each digit, so reading stops at the first digit that takes it
        // past nMaxCount, and later digits are never added.
        if (nCount > nMaxCount) {
            *pCount = nMaxCount;
            return CSA_TIME_TOO_LARGE;
        }
    }
    *pCount = nCount;
    return CSA_TIME_OK;
}

bool IsCsaMoveText(const std::string& line)
{
    static const char* const s_szPieces[] = {"FU", "KY", "KE", "GI", "KI", "KA", "HI", "OU",
                                             "TO", "NY", "NK", "NG", "UM", "RY"};
    if (line.size() < 7 || (line[0] != '+' && line[0] != '-'))
        return false;
    // Columns 1 to 4 must be digits. Columns 5 and 6 must be one of the listed piece codes,
    // checked below.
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

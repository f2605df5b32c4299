// Display widths: the column count the CP932 byte count of a text used to give, worked out on UTF-8.
#include "platform/textwidth.h"

#include <iconv.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <mutex>

// On any malformed input it still returns true, with U+FFFD and length 1, so a caller that adds
// nLength steps one byte and resynchronises. For example "\xC3\xA9" gives 0x03 << 6 | 0x29 =
// U+00E9 with length 2.
bool DecodeUtf8At(std::string_view utf8, std::size_t pos, char32_t& ch, std::size_t& nLength)
{
    if (pos >= utf8.size())
        return false;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char c0 = byteAt(pos);
    // These defaults are set before any check, so each early "return true" below yields U+FFFD
    // with length 1.
    ch = 0xFFFD;
    nLength = 1;
    if (c0 < 0x80) {
        ch = c0;
        return true;
    }
    std::size_t n;
    char32_t value;
    char32_t minimum;
    // 0xC0 and 0xC1 are not accepted as leads: they could only encode values below 0x80.
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        n = 2; value = c0 & 0x1F; minimum = 0x80;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        n = 3; value = c0 & 0x0F; minimum = 0x800;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        n = 4; value = c0 & 0x07; minimum = 0x10000;
    } else {
        return true;  // continuation byte, overlong lead or beyond U+10FFFF
    }
    // A sequence cut off at the end of the text replaces only its lead; the bytes after it are
    // decoded one by one.
    if (pos + n > utf8.size())
        return true;
    for (std::size_t i = 1; i < n; ++i) {
        const unsigned char c = byteAt(pos + i);
        // A non-trail byte ends the sequence early; only the lead is replaced, and that byte is
        // decoded as the next character.
        if ((c & 0xC0) != 0x80)
            return true;
        value = (value << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return true;
    ch = value;
    nLength = n;
    return true;
}

std::size_t Utf8CharLength(std::string_view utf8, std::size_t pos)
{
    char32_t ch;
    std::size_t n;
    return DecodeUtf8At(utf8, pos, ch, n) ? n : 0;
}

// Clamps pos and n to the text, then moves begin back and end forward over trail bytes. For
// "a\xC3\xA9" with pos 2 and n 1, begin steps back to 1, end is already 3, and the result is the
// whole "\xC3\xA9".
std::string_view WholeCharacters(std::string_view utf8, std::size_t pos, std::size_t n)
{
    const auto isTrail = [&](std::size_t i) { return (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80; };
    std::size_t begin = std::min(pos, utf8.size());
    // Written as a difference so that begin + n can neither overflow nor pass the end.
    std::size_t end = begin + std::min(n, utf8.size() - begin);
    // A character is at most four bytes: at most three trail bytes to step over at either end.
    for (int i = 0; i < 3 && begin > 0 && begin < utf8.size() && isTrail(begin); i++)
        begin--;
    for (int i = 0; i < 3 && end > begin && end < utf8.size() && isTrail(end); i++)
        end++;
    return utf8.substr(begin, end - begin);
}

// Example: U+3042 gives 0xE3 (0x3042 >> 12 = 3), 0x81 ((0x3042 >> 6) & 0x3F = 1) and 0x82.
void AppendUtf8(std::string& out, char32_t ch)
{
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        ch = 0xFFFD;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

namespace {

// The BMP characters that CP932 writes with two bytes, learned once from iconv by decoding
// every double-byte code.
class CDoubleByteTable {
public:
    // Tries 60 leads times 188 trails, 11,280 conversions. A pair that iconv rejects, or that does
    // not yield exactly one 4-byte UTF-32 unit, is skipped. If iconv_open fails, m_bLoaded stays
    // false and only the East Asian ranges decide widths.
    CDoubleByteTable()
    {
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        const auto isLead = [](int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLead(lead))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F)
                    continue;
                char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                unsigned char out[8];
                char* pIn = in;
                char* pOut = reinterpret_cast<char*>(out);
                std::size_t nIn = 2;
                std::size_t nOut = sizeof out;
                // Resets the conversion state before each pair, so a rejected pair cannot affect
                // the next one.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == static_cast<std::size_t>(-1) || sizeof out - nOut != 4)
                    continue;
                const char32_t ch = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
                // Only BMP values fit the 0x10000-bit table.
                if (ch < 0x10000)
                    m_bits.set(ch);
            }
        }
        iconv_close(cd);
        m_bLoaded = true;
    }
    bool Loaded() const { return m_bLoaded; }
    bool IsDoubleByte(char32_t ch) const { return ch < 0x10000 && m_bits.test(ch); }

private:
    std::bitset<0x10000> m_bits;
    bool m_bLoaded = false;
};

// The table is built on the first call. Function-local static initialisation is thread-safe. The
// object is never deleted, so no exit-time destructor runs on it.
const CDoubleByteTable& DoubleByteTable()
{
    static const auto* pTable = new CDoubleByteTable();  // kept for the life of the process
    return *pTable;
}

// East Asian wide and full-width ranges, for characters CP932 does not have.
bool IsEastAsianWide(char32_t ch)
{
    return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0x303E) || (ch >= 0x3041 && ch <= 0x33FF) ||
           (ch >= 0x3400 && ch <= 0x4DBF) || (ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0xA000 && ch <= 0xA4CF) ||
           (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) ||
           (ch >= 0xFF00 && ch <= 0xFF60) || (ch >= 0xFFE0 && ch <= 0xFFE6) || (ch >= 0x1F300 && ch <= 0x1F64F) ||
           (ch >= 0x1F900 && ch <= 0x1F9FF) || (ch >= 0x20000 && ch <= 0x3FFFD);
}

}  // namespace

// Checks run in this order: ASCII, half-width katakana, the CP932 table, then the wide ranges.
// U+AC00, which CP932 lacks, reaches IsEastAsianWide and counts 2.
int CharDisplayWidth(char32_t ch)
{
    if (ch < 0x80)
        return 1;
    if (ch >= 0xFF61 && ch <= 0xFF9F)
        return 1;  // half-width katakana: one CP932 byte
    const CDoubleByteTable& table = DoubleByteTable();
    if (table.Loaded() && table.IsDoubleByte(ch))
        return 2;
    return IsEastAsianWide(ch) ? 2 : 1;
}

// Each malformed byte counts as one U+FFFD.
int DisplayWidth(std::string_view utf8)
{
    int nWidth = 0;
    char32_t ch;
    std::size_t n;
    for (std::size_t pos = 0; DecodeUtf8At(utf8, pos, ch, n); pos += n)
        nWidth += CharDisplayWidth(ch);
    return nWidth;
}

// A text already wider than nWidth gives a negative nPad and gets no blanks. "あ" padded to 5 gets
// 3 blanks.
std::string PadRight(std::string_view utf8, int nWidth)
{
    std::string out(utf8);
    const int nPad = nWidth - DisplayWidth(utf8);
    if (nPad > 0)
        out.append(static_cast<std::size_t>(nPad), ' ');
    return out;
}

std::string PadLeft(std::string_view utf8, int nWidth)
{
    const int nPad = nWidth - DisplayWidth(utf8);
    std::string out(nPad > 0 ? static_cast<std::size_t>(nPad) : 0, ' ');
    out += utf8;
    return out;
}

// Stops before the first character that would pass nWidth. For "aあb" with width 2, "あ" would make
// 3, so the result is "a", one column short. A width of 0 or below gives an empty string.
std::string CutToWidth(std::string_view utf8, int nWidth)
{
    int nUsed = 0;
    char32_t ch;
    std::size_t n;
    std::size_t pos = 0;
    while (DecodeUtf8At(utf8, pos, ch, n)) {
        const int w = CharDisplayWidth(ch);
        if (nUsed + w > nWidth)
            break;
        nUsed += w;
        pos += n;
    }
    return std::string(utf8.substr(0, pos));
}

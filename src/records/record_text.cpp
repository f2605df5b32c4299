#include "records/record_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/codepage.h"
#include "platform/textwidth.h"
#include "records/record_lines.h"

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

void AppendByte(std::string& out, unsigned char c)
{
    char sz[8];
    std::snprintf(sz, sizeof sz, "%c%02X", UNDECODED_BYTE_MARK, c);
    out += sz;
}

bool IsCp932Trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// A line that does not decode as CP932: each character that does, and each byte that does not marked.
// A lead byte with a trail byte after it is one character: when the pair has no character, both bytes
// are undecoded (the trail byte is not read as the ASCII letter it would be alone).
std::string LenientCp932(std::string_view line)
{
    std::string out, one;
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            i++;
            continue;
        }
        const bool bLead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        const std::size_t n = bLead ? 2 : 1;
        if (i + n <= line.size() && Cp932ToUtf8(line.substr(i, n), one)) {
            out += one;
            i += n;
        } else if (bLead && i + 1 < line.size() && IsCp932Trail(static_cast<unsigned char>(line[i + 1]))) {
            AppendByte(out, c);
            AppendByte(out, static_cast<unsigned char>(line[i + 1]));
            i += 2;
        } else {
            AppendByte(out, c);
            i++;
        }
    }
    return out;
}

// A line that is not valid UTF-8: its characters, and each byte that begins none marked.
std::string LenientUtf8(std::string_view line)
{
    std::string out;
    char32_t ch = 0;
    std::size_t n = 0;
    for (std::size_t pos = 0; DecodeUtf8At(line, pos, ch, n); pos += n) {
        if (ch == 0xFFFD && n == 1)
            AppendByte(out, static_cast<unsigned char>(line[pos]));
        else
            out.append(line.substr(pos, n));
    }
    return out;
}

struct CByteLine {
    std::string_view m_Text;  // the line without its end
    std::string_view m_End;   // CR LF, LF, CR or nothing
};

// The lines as the record readers cut them: CR LF, LF and CR each end a line. CP932 trail bytes are
// never CR or LF, so a cut never falls inside a character.
std::vector<CByteLine> SplitByteLines(std::string_view bytes)
{
    std::vector<CByteLine> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        std::size_t next = end;
        if (next < bytes.size() && bytes[next] == '\r')
            next++;
        if (next < bytes.size() && bytes[next] == '\n')
            next++;
        lines.push_back({bytes.substr(pos, end - pos), bytes.substr(end, next - end)});
        pos = next;
    }
    return lines;
}

bool HasHighBytes(std::string_view line)
{
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// The undecoded form of one line: the encoding's mark, then the line as far as it decodes.
void AppendUndecoded(std::string& text, std::string_view line, bool bUtf8)
{
    text += bUtf8 ? UNDECODED_UTF8_MARK : UNDECODED_CP932_MARK;
    text += bUtf8 ? LenientUtf8(line) : LenientCp932(line);
}

// Lines [nFrom, nTo) as CP932, with their ends. The run is converted at once, and only a run that fails
// is halved, so a long text with a few bad lines costs a few conversions, not one per line.
void DecodeCp932Run(const std::vector<CByteLine>& lines, std::size_t nFrom, std::size_t nTo, std::string& text)
{
    const char* pBegin = lines[nFrom].m_Text.data();
    const CByteLine& last = lines[nTo - 1];
    const std::string_view run(pBegin, static_cast<std::size_t>(last.m_End.data() + last.m_End.size() - pBegin));
    std::string decoded;
    if (Cp932ToUtf8(run, decoded)) {
        text += decoded;
    } else if (nTo - nFrom == 1) {
        AppendUndecoded(text, last.m_Text, false);
        text.append(last.m_End);
    } else {
        const std::size_t nMiddle = nFrom + (nTo - nFrom) / 2;
        DecodeCp932Run(lines, nFrom, nMiddle, text);
        DecodeCp932Run(lines, nMiddle, nTo, text);
    }
}

}  // namespace

void DecodeRecordLines(std::string_view bytes, bool bUtf8, std::string& text)
{
    if (bUtf8 && bytes.starts_with(UTF8_BOM))
        bytes.remove_prefix(UTF8_BOM.size());
    text.clear();
    text.reserve(bytes.size() + bytes.size() / 2);
    const std::vector<CByteLine> lines = SplitByteLines(bytes);
    if (!bUtf8) {
        if (!lines.empty())
            DecodeCp932Run(lines, 0, lines.size(), text);
        return;
    }
    for (const CByteLine& line : lines) {
        if (IsValidUtf8(line.m_Text))
            text.append(line.m_Text);
        else
            AppendUndecoded(text, line.m_Text, true);
        text.append(line.m_End);
    }
}

std::string UpperExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path.size() <= 3 ? path : path.substr(path.size() - 3);
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

bool IsUtf8RecordName(const std::string& path)
{
    const std::string ext = UpperExtension(path);
    return ext == "KIFU" || ext == "KI2U";
}

bool DecodeRecordBytes(std::string_view bytes, std::string& text, std::string& error)
{
    (void)error;
    if (DecodeExternalText(bytes, text))
        return true;
    // Neither encoding holds every line: the one that holds most of the lines with non-ASCII bytes is
    // the text's. CP932 text is hardly ever valid UTF-8 by chance, while UTF-8 text often passes for
    // CP932, so UTF-8 is taken when most such lines are valid UTF-8 (a BOM counts as such a line).
    int nHigh = 0, nUtf8 = 0;
    for (const CByteLine& line : SplitByteLines(bytes)) {
        if (!HasHighBytes(line.m_Text))
            continue;
        nHigh++;
        if (IsValidUtf8(line.m_Text))
            nUtf8++;
    }
    DecodeRecordLines(bytes, bytes.starts_with(UTF8_BOM) || nUtf8 * 2 > nHigh, text);
    return true;
}

bool EncodeRecordText(const std::string& path, const std::string& text, std::string& bytes, std::string& error)
{
    if (IsUtf8RecordName(path)) {
        bytes = text;
        return true;
    }
    if (Utf8ToCp932(text, bytes))
        return true;
    // Name the first character that has no CP932 form, with its line, so the user can change it.
    int nLine = 1;
    std::size_t pos = 0;
    char32_t ch = 0;
    std::size_t nLength = 0;
    while (DecodeUtf8At(text, pos, ch, nLength)) {
        std::string one(text.substr(pos, nLength)), converted;
        if (!Utf8ToCp932(one, converted)) {
            error = std::to_string(nLine) + "行目の文字「" + one +
                    "」はShift_JIS(CP932)で保存できません。拡張子.kifuを付けるとUTF-8で保存できます。";
            return false;
        }
        if (ch == '\n')
            nLine++;
        pos += nLength;
    }
    error = "Shift_JIS(CP932)に変換できません。";
    return false;
}

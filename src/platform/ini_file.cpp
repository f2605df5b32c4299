// INI profile reader and writer.
#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/textwidth.h"

#include <algorithm>
#include <cerrno>

namespace {

// Only the first line's text is read past the BOM; the line's bytes keep it, so ToBytes writes it
// back unchanged.
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
// Used for every line this code creates, and for a last line without a line end once lines follow
// it.
constexpr const char* NEW_LINE_END = "\r\n";

// Only ASCII blanks are trimmed; any other space character stays part of the name or value.
std::string Trim(std::string_view s)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds ASCII letters only, so "Key" matches "KEY" while other bytes must be equal.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Folds the same way as SameName, so index lookups and entry lookups agree on case.
std::string SectionKey(const std::string& name)
{
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), LowerAscii);
    return key;
}

// The text of one line: UTF-8 when it is valid UTF-8, else CP932. False when it is neither; the text
// then holds the line with each stray byte as U+FFFD, which is still enough to find a key or a header.
bool DecodeLine(std::string_view bytes, std::string& text)
{
    if (IsValidUtf8(bytes)) {
        text.assign(bytes);
        return true;
    }
    if (Cp932ToUtf8(bytes, text))
        return true;
    // Neither encoding fits: the line is rebuilt piece by piece from what DecodeUtf8At yields, so
    // header and key searches still work.
    text.clear();
    char32_t ch;
    std::size_t n;
    for (std::size_t pos = 0; DecodeUtf8At(bytes, pos, ch, n); pos += n)
        AppendUtf8(text, ch);
    return false;
}

// A control character other than a tab: no text editor puts one in a settings line.
bool HasControlCharacter(std::string_view bytes)
{
    // Checked on the raw bytes, so a NUL or escape character marks the line damaged even when it
    // decodes.
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

}  // namespace

bool CIniFile::Load(const std::string& path, std::string* pError)
{
    // Clears the previous contents first, so a failed load leaves an empty profile rather than the
    // old one.
    Parse({});
    std::string bytes;
    std::string reason;
    if (!ReadFileBytes(path, bytes, &reason)) {
        // Nothing there is no error: the profile is simply empty.
        if (pError)
            *pError = errno == ENOENT ? std::string() : reason;
        return false;
    }
    Parse(bytes);
    return true;
}

bool CIniFile::LoadForUpdate(const std::string& path, std::string* pError)
{
    std::string reason;
    // A missing file gives an empty reason and counts as success, so Set and Save create it; any
    // other read failure stops the update, so Save never replaces a file that could not be read.
    if (Load(path, &reason) || reason.empty())
        return true;
    if (pError)
        *pError = reason;
    return false;
}

bool CIniFile::Save(const std::string& path, std::string* pError) const
{
    return WriteFileAtomically(path, ToBytes(), pError);
}

void CIniFile::Parse(std::string_view bytes)
{
    m_sectionNames.clear();
    m_sectionIndex.clear();
    m_lines.clear();
    m_damagedLines.clear();
    int nSection = -1;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Lines before any header get section -1; FindEntry never finds keys there, but their
        // bytes are kept and written back.
        Line line{Kind::TEXT, nSection, "", "", false, "", ""};
        const std::size_t end = bytes.find('\n', pos);
        line.bytes = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? bytes.size() : end + 1;
        // A final line without '\n' keeps an empty line end, so ToBytes adds none unless lines are
        // added after it.
        if (end != std::string_view::npos) {
            const bool bCr = !line.bytes.empty() && line.bytes.back() == '\r';
            if (bCr)
                line.bytes.pop_back();
            line.eol = bCr ? "\r\n" : "\n";
        }
        std::string_view content = line.bytes;
        if (m_lines.empty() && content.substr(0, UTF8_BOM.size()) == UTF8_BOM)
            content.remove_prefix(UTF8_BOM.size());
        std::string decoded;
        // Damaged lines are counted from 1, in the same numbering as LineOf.
        const bool bReadable = DecodeLine(content, decoded) && !HasControlCharacter(content);
        if (!bReadable)
            m_damagedLines.push_back(static_cast<int>(m_lines.size()) + 1);
        const std::string text = Trim(decoded);
        const std::size_t eq = text.find('=');
        // Text after ']' is ignored; a repeated header, in any letter case, reuses the earlier
        // section, so both parts hold entries of one section.
        if (text.size() >= 2 && text.front() == '[' && text.find(']') != std::string::npos) {
            const std::string name = Trim(std::string_view(text).substr(1, text.find(']') - 1));
            nSection = FindSection(name);
            if (nSection < 0)
                nSection = AddSection(name);
            line.kind = Kind::HEADER;
            line.nSection = nSection;
        } else if (eq != std::string::npos && eq != 0 && text.front() != ';' && text.front() != '#') {
            line.kind = Kind::ENTRY;
            line.key = Trim(std::string_view(text).substr(0, eq));
            line.value = Trim(std::string_view(text).substr(eq + 1));
            // Only entries carry the flag; Get returns the default for an unreadable entry, but
            // Set may still overwrite it.
            line.bReadable = bReadable;
        }
        m_lines.push_back(std::move(line));
    }
}

std::string CIniFile::ToBytes() const
{
    std::string out;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].bytes;
        // A last line without a line end gets one when lines were added after it.
        out += m_lines[i].eol.empty() && i + 1 < m_lines.size() ? NEW_LINE_END : m_lines[i].eol;
    }
    return out;
}

// Sections are found through an index, so a file of many sections loads in time linear in its size.
int CIniFile::FindSection(const std::string& section) const
{
    const auto it = m_sectionIndex.find(SectionKey(section));
    return it == m_sectionIndex.end() ? -1 : it->second;
}

int CIniFile::AddSection(const std::string& section)
{
    m_sectionNames.push_back(section);
    const int nSection = static_cast<int>(m_sectionNames.size()) - 1;
    m_sectionIndex.emplace(SectionKey(section), nSection);
    return nSection;
}

// The first matching entry wins when a key appears twice in a section.
std::size_t CIniFile::FindEntry(int nSection, const std::string& key) const
{
    if (nSection < 0)
        return m_lines.size();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::ENTRY && line.nSection == nSection && SameName(line.key, key))
            return i;
    }
    return m_lines.size();
}

// A new key goes after the section's last entry, before trailing blank or comment lines; in a section
// without entries, at the end of its first part.
std::size_t CIniFile::NewEntryPlace(int nSection) const
{
    // Example: lines "[A]", "x=1", "", "; c" give 2, so the new key goes between "x=1" and the
    // blank line.
    std::size_t nAfterLastEntry = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::ENTRY && m_lines[i].nSection == nSection)
            nAfterLastEntry = i + 1;
    }
    if (nAfterLastEntry > 0)
        return nAfterLastEntry;
    std::size_t i = 0;
    while (i < m_lines.size() && !(m_lines[i].kind == Kind::HEADER && m_lines[i].nSection == nSection))
        ++i;
    for (++i; i < m_lines.size() && m_lines[i].kind != Kind::HEADER; ++i) {
    }
    // If no header matches, i reaches the line count and ++i passes it; std::min brings it back to
    // the end.
    return std::min(i, m_lines.size());
}

bool CIniFile::Has(const std::string& section, const std::string& key) const
{
    return FindEntry(FindSection(section), key) < m_lines.size();
}

std::string CIniFile::Get(const std::string& section, const std::string& key, const std::string& def) const
{
    const std::size_t i = FindEntry(FindSection(section), key);
    return i < m_lines.size() && m_lines[i].bReadable ? m_lines[i].value : def;
}

int CIniFile::LineOf(const std::string& section, const std::string& key) const
{
    const std::size_t i = FindEntry(FindSection(section), key);
    // Counts from 1 and gives 0 when missing; Remove shifts the numbers of later lines.
    return i < m_lines.size() ? static_cast<int>(i) + 1 : 0;
}

bool CIniFile::Remove(const std::string& section, const std::string& key)
{
    const std::size_t i = FindEntry(FindSection(section), key);
    if (i == m_lines.size())
        return false;
    // Only the first match goes; a later duplicate of the key becomes the visible one.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

void CIniFile::Set(const std::string& section, const std::string& key, const std::string& value)
{
    std::string clean;
    // Line breaks are dropped so a value cannot split into extra lines, and trimming matches how
    // Parse reads values back.
    for (char c : value) {
        if (c != '\r' && c != '\n')
            clean += c;
    }
    clean = Trim(clean);
    int nSection = FindSection(section);
    const std::size_t i = FindEntry(nSection, key);
    if (i < m_lines.size()) {
        Line& line = m_lines[i];
        // An unchanged value leaves the original bytes, spacing and all, untouched.
        if (line.bReadable && line.value == clean)
            return;
        line.value = clean;
        line.bReadable = true;
        // Rewrites as key=value with the key spelled as in the file; the line's old ending is
        // kept.
        line.bytes = line.key + "=" + clean;
        return;
    }
    if (nSection < 0) {
        nSection = AddSection(section);
        // A new section goes at the end of the file; ToBytes supplies a line end for a previous
        // last line that lacked one.
        m_lines.push_back(Line{Kind::HEADER, nSection, "", "", false, "[" + section + "]", NEW_LINE_END});
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(NewEntryPlace(nSection)),
                   Line{Kind::ENTRY, nSection, key, clean, true, key + "=" + clean, NEW_LINE_END});
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    std::size_t nBufferSize, const std::string& path)
{
    CIniFile ini;
    // A load failure is ignored: the profile is just empty and the default is returned.
    ini.Load(path);
    const std::string value = ini.Get(section, key, def);
    if (nBufferSize == 0)
        return std::string();
    // The value is cut at nBufferSize - 1 (256 gives 255), capped at 1 << 20.
    return CutToWidth(value, static_cast<int>(std::min<std::size_t>(nBufferSize - 1, 1 << 20)));
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path)
{
    CIniFile ini;
    // An existing file that cannot be read is left alone and reported as failure.
    if (!ini.LoadForUpdate(path))
        return false;
    ini.Set(section, key, value);
    return ini.Save(path);
}

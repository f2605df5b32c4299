// INI profile reader and writer.
#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "platform/textwidth.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

std::string Trim(const std::string& s)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool CIniFile::Load(const std::string& path)
{
    m_sections.clear();
    std::string bytes;
    std::string text;
    if (!ReadFileBytes(path, bytes) || !DecodeExternalText(bytes, text))
        return false;
    Parse(text);
    return true;
}

bool CIniFile::LoadForUpdate(const std::string& path)
{
    struct stat st;
    return Load(path) || stat(path.c_str(), &st) != 0;
}

bool CIniFile::Save(const std::string& path) const
{
    return WriteFileAtomically(path, ToText());
}

void CIniFile::Parse(const std::string& utf8Text)
{
    m_sections.clear();
    m_sections.push_back(Section{"", false, {}});
    Section* pCurrent = &m_sections.back();
    std::size_t pos = 0;
    while (pos < utf8Text.size()) {
        std::size_t end = utf8Text.find('\n', pos);
        if (end == std::string::npos)
            end = utf8Text.size();
        std::string raw = utf8Text.substr(pos, end - pos);
        pos = end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::string line = Trim(raw);
        if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string::npos) {
            // A repeated section header continues the section met first.
            const std::string name = Trim(line.substr(1, line.find(']') - 1));
            auto it = std::find_if(m_sections.begin() + 1, m_sections.end(),
                                   [&](const Section& s) { return SameName(s.name, name); });
            if (it == m_sections.end()) {
                m_sections.push_back(Section{name, true, {}});
                it = m_sections.end() - 1;
            }
            pCurrent = &*it;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || line.front() == ';' || line.front() == '#' || eq == 0)
            pCurrent->lines.push_back(Line{false, "", raw});
        else
            pCurrent->lines.push_back(Line{true, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
}

std::string CIniFile::ToText() const
{
    std::string out;
    for (const Section& section : m_sections) {
        if (section.bHeader)
            out += "[" + section.name + "]\r\n";
        for (const Line& line : section.lines)
            out += line.bEntry ? line.key + "=" + line.value + "\r\n" : line.value + "\r\n";
    }
    return out;
}

const CIniFile::Line* CIniFile::Find(const std::string& section, const std::string& key) const
{
    for (const Section& s : m_sections) {
        if (!s.bHeader || !SameName(s.name, section))
            continue;
        for (const Line& line : s.lines) {
            if (line.bEntry && SameName(line.key, key))
                return &line;
        }
    }
    return nullptr;
}

bool CIniFile::Has(const std::string& section, const std::string& key) const
{
    return Find(section, key) != nullptr;
}

std::string CIniFile::Get(const std::string& section, const std::string& key, const std::string& def) const
{
    const Line* pLine = Find(section, key);
    return pLine ? pLine->value : def;
}

bool CIniFile::Remove(const std::string& section, const std::string& key)
{
    for (Section& sec : m_sections) {
        if (!sec.bHeader || !SameName(sec.name, section))
            continue;
        auto it = std::find_if(sec.lines.begin(), sec.lines.end(),
                               [&](const Line& l) { return l.bEntry && SameName(l.key, key); });
        if (it != sec.lines.end()) {
            sec.lines.erase(it);
            return true;
        }
    }
    return false;
}

void CIniFile::Set(const std::string& section, const std::string& key, const std::string& value)
{
    std::string clean;
    for (char c : value) {
        if (c != '\r' && c != '\n')
            clean += c;
    }
    clean = Trim(clean);
    if (const Line* pLine = Find(section, key)) {
        const_cast<Line*>(pLine)->value = clean;
        return;
    }
    auto it = std::find_if(m_sections.begin(), m_sections.end(),
                           [&](const Section& s) { return s.bHeader && SameName(s.name, section); });
    if (it == m_sections.end()) {
        m_sections.push_back(Section{section, true, {}});
        it = m_sections.end() - 1;
    }
    // A new key goes after the section's last entry, before trailing blank or comment lines.
    auto where = it->lines.end();
    while (where != it->lines.begin() && !(where - 1)->bEntry)
        --where;
    if (where == it->lines.begin())
        where = it->lines.end();
    it->lines.insert(where, Line{true, key, clean});
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    std::size_t nBufferSize, const std::string& path)
{
    CIniFile ini;
    ini.Load(path);
    const std::string value = ini.Get(section, key, def);
    if (nBufferSize == 0)
        return std::string();
    return CutToWidth(value, static_cast<int>(std::min<std::size_t>(nBufferSize - 1, 1 << 20)));
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path)
{
    CIniFile ini;
    if (!ini.LoadForUpdate(path))
        return false;
    ini.Set(section, key, value);
    return ini.Save(path);
}

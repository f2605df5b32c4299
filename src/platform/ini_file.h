// Our INI profile: sections, keys and values, read from a UTF-8 file (CP932 when not valid UTF-8)
// and written back as UTF-8 through a temporary file. Comment and other lines are kept as they were.
#pragma once
#include <string>
#include <vector>

class CIniFile {
public:
    // Reads the file; a missing, unreadable or undecodable file leaves the profile empty and answers false.
    bool Load(const std::string& path);
    // Reads the file in order to change it: true when it was read or does not exist yet, false when
    // a file is there that cannot be read (it must not be replaced by a profile that lost its lines).
    bool LoadForUpdate(const std::string& path);
    bool Save(const std::string& path) const;
    void Parse(const std::string& utf8Text);
    std::string ToText() const;

    // Section and key names compare without regard to ASCII case, as the Windows profile does.
    // Blanks around names and values are not part of them.
    bool Has(const std::string& section, const std::string& key) const;
    std::string Get(const std::string& section, const std::string& key, const std::string& def) const;
    // A line break in the value would split the line, so line-break characters are dropped from it.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Drops the key from its section; false when it was not there.
    bool Remove(const std::string& section, const std::string& key);

private:
    struct Line {
        bool bEntry;        // a key=value line; otherwise text kept as it was (comments, blank lines)
        std::string key;
        std::string value;  // the value, or the whole text of a kept line
    };
    struct Section {
        std::string name;
        bool bHeader;       // false for the lines before the first section header
        std::vector<Line> lines;
    };
    const Line* Find(const std::string& section, const std::string& key) const;
    std::vector<Section> m_sections;
};

// The profile calls: each reads or rewrites the named file as a whole.
// GetPrivateProfileString cuts the value to nBufferSize - 1 columns of display width (the CP932 byte
// count of the text) and never inside a character.
std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    std::size_t nBufferSize, const std::string& path);
// Creates the file when its folder exists; false when it could not be written, or when an existing
// file could not be read (it is left as it is rather than replaced).
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path);

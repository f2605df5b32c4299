// Our INI profile: sections, keys and values, read from a UTF-8 file (CP932 when not valid UTF-8)
// and written back as UTF-8 through a temporary file.
#pragma once
#include <string>
#include <utility>
#include <vector>

class CIniFile {
public:
    // Reads the file; a missing or unreadable file leaves the profile empty and answers false.
    bool Load(const std::string& path);
    bool Save(const std::string& path) const;
    void Parse(const std::string& utf8Text);
    std::string ToText() const;

    // Section and key names compare without regard to ASCII case, as the Windows profile does.
    bool Has(const std::string& section, const std::string& key) const;
    std::string Get(const std::string& section, const std::string& key, const std::string& def) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> m_sections;
};

// The profile calls: each reads or rewrites the named file as a whole.
// GetPrivateProfileString truncates the value to nBufferSize - 1 bytes at a character boundary.
std::string GetPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    std::size_t nBufferSize, const std::string& path);
// Creates the file when its folder exists; false when it could not be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path);

// Our INI profile: sections, keys and values. Each line is read as UTF-8 when it is valid UTF-8, else as
// CP932, so a file edited by other programs stays readable. Writing changes only the lines of the keys
// set or removed (new and changed lines in UTF-8); every other line is written back byte for byte.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CIniFile {
public:
    // Reads the file. False, with the profile empty, when it is missing (*pError left empty) or when a
    // file is there that cannot be read or is no regular file (the reason in *pError).
    bool Load(const std::string& path, std::string* pError = nullptr);
    // Reads the file in order to change it: true when it was read or does not exist yet, false when
    // a file is there that cannot be read (it must not be replaced by a profile that lost its lines).
    bool LoadForUpdate(const std::string& path, std::string* pError = nullptr);
    // Replaces the file through a temporary file; the target of a symbolic link is written, the link kept.
    bool Save(const std::string& path, std::string* pError = nullptr) const;
    // Splits a file's bytes into lines and reads each; the bytes are kept for writing back.
    void Parse(std::string_view bytes);
    std::string ToBytes() const;

    // Section and key names compare without regard to ASCII case, as the Windows profile does.
    // Blanks around names and values are not part of them.
    bool Has(const std::string& section, const std::string& key) const;
    // A key whose line is neither UTF-8 nor CP932 has no readable value: the default is answered.
    std::string Get(const std::string& section, const std::string& key, const std::string& def) const;
    // A line break in the value would split the line, so line-break characters are dropped from it.
    // Setting the value a key already has leaves its line as it is.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Drops the key from its section; false when it was not there.
    bool Remove(const std::string& section, const std::string& key);
    // The number of the key's line, counted from 1; 0 when the key is not there.
    int LineOf(const std::string& section, const std::string& key) const;
    // The lines that are no text (neither UTF-8 nor CP932, or holding a control character other than a
    // tab, a NUL say), numbered from 1: a key on such a line has no readable value. They are written
    // back as they are.
    const std::vector<int>& GetDamagedLines() const { return m_damagedLines; }

private:
    enum class Kind { TEXT, HEADER, ENTRY };
    struct Line {
        Kind kind;
        int nSection;       // the section the line opens or stands in; -1 before the first header
        std::string key;    // ENTRY: the key as written
        std::string value;  // ENTRY: the value read (UTF-8)
        bool bReadable;     // ENTRY: the line decoded as UTF-8 or CP932, so value holds its text
        std::string bytes;  // the line as it is written, without its line end
        std::string eol;    // "\r\n", "\n", or "" for a last line without one
    };
    int FindSection(const std::string& section) const;
    int AddSection(const std::string& section);
    std::size_t FindEntry(int nSection, const std::string& key) const;
    std::size_t NewEntryPlace(int nSection) const;
    std::vector<std::string> m_sectionNames;  // in the order met; a repeated header continues its section
    std::unordered_map<std::string, int> m_sectionIndex;  // lower-cased name -> index in m_sectionNames
    std::vector<Line> m_lines;
    std::vector<int> m_damagedLines;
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

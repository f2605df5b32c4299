// A fresh folder under the system's temporary folder, removed with its files when the test ends.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class CTempDir {
public:
    // mkdtemp rewrites the XXXXXX in place, hence the writable buffer; if it fails, m_path stays
    // empty.
    CTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrine-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~CTempDir()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    // Copies are forbidden so that two objects never remove the same folder.
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        // Reads every byte as is; a file that cannot be opened gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

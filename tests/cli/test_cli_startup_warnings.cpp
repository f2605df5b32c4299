// tavrine-cli started beside a data folder with one thing damaged: the damage is told on standard error
// as a "warning: " line with what it costs the play, and the command still does its work.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The program in a folder of its own (it finds its data beside itself), with a data folder that links to
// the built data files; a case then replaces what it damages.
class CProgramFolder {
public:
    CProgramFolder()
    {
        const fs::path built(TAVRINE_CLI);
        m_program = m_dir.Path("tavrine-cli");
        std::error_code ec;
        fs::create_hard_link(built, m_program, ec);
        if (ec)
            fs::copy_file(built, m_program);
        m_builtData = built.parent_path() / "Data";
    }

    // A fresh data folder: every data file of the build, and settings of one search thread.
    std::string ResetData() const
    {
        const std::string data = m_dir.Path("Data/");
        fs::remove_all(data);
        fs::create_directory(data);
        for (const fs::directory_entry& entry : fs::directory_iterator(m_builtData)) {
            if (entry.is_regular_file() && entry.path().extension() == ".dat")
                fs::create_symlink(entry.path(), data + entry.path().filename().string());
        }
        Replace(data + "Tavrine.ini", "[SETTING]\r\nTHREAD_NUM=1\r\n");
        return data;
    }

    static void Replace(const std::string& path, const std::string& bytes)
    {
        fs::remove(path);
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The "warning: " lines of a one-ply search from the start position, and its exit status.
    std::vector<std::string> Warnings(int& nExit) const
    {
        const std::string command = m_program + " think --level 1 'position startpos' >" + m_dir.Path("out") + " 2>" +
                                    m_dir.Path("err");
        const int status = std::system(command.c_str());
        nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::vector<std::string> lines;
        std::istringstream err(m_dir.Read("err"));
        for (std::string line; std::getline(err, line);) {
            if (line.rfind("warning: ", 0) == 0)
                lines.push_back(line.substr(9));
        }
        return lines;
    }

    std::string DataPath(const std::string& name) const { return m_dir.Path("Data/" + name); }

private:
    CTempDir m_dir;
    std::string m_program;
    fs::path m_builtData;
};

// Bytes of a fixed generator, such as a disk error may leave.
std::string Junk(std::size_t nSize)
{
    std::string junk;
    std::uint32_t nSeed = 4081;
    for (std::size_t i = 0; i < nSize; i++) {
        nSeed = nSeed * 1103515245u + 12345u;
        junk.push_back(static_cast<char>(nSeed >> 16));
    }
    return junk;
}

}  // namespace

TEST(CliStartupWarnings, EachDamagedDataFileIsToldWithWhatItCosts)
{
    const CProgramFolder folder;
    struct Case {
        const char* name;
        std::function<void(const std::string& data)> damage;
        std::vector<std::string> warnings;  // the start of each line, in order
    };
    const Case cases[] = {
        {"nothing damaged", [](const std::string&) {}, {}},
        {"a zero-byte Form.dat", [](const std::string& data) { CProgramFolder::Replace(data + "Form.dat", ""); },
         {"戦型ファイル[Data/Form.dat]: 戦型が1件も登録されていません。囲いを目指す指し方が一部できません。"}},
        {"a zero-byte Strategy.dat", [](const std::string& data) { CProgramFolder::Replace(data + "Strategy.dat", ""); },
         {"戦型判定ファイル[Data/Strategy.dat]: 戦型判定が1件も登録されていません。囲い・戦型の名前を表示できないことがあります。"}},
        {"binary junk for Tavrine.ini",
         [](const std::string& data) { CProgramFolder::Replace(data + "Tavrine.ini", Junk(2048)); },
         {"設定ファイルに壊れた行があるため、その行の設定は初期値で起動しました (" + folder.DataPath("Tavrine.ini") +
          ": 1行目など"}},
        // The line is named and the book is loaded with the default size.
        {"a BOOK_SIZE out of its range",
         [](const std::string& data) {
             CProgramFolder::Replace(data + "Tavrine.ini", "[SETTING]\r\nTHREAD_NUM=1\r\nBOOK_SIZE=100000\r\n");
         },
         {"設定ファイルに壊れた行があるため、その行の設定は初期値で起動しました (" + folder.DataPath("Tavrine.ini") +
          ": 3行目)"}},
        {"one flipped byte in the even-game book: the piece of its first move",
         [&folder](const std::string& data) {
             std::ifstream in(folder.DataPath("Book00.dat"), std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             bytes.at(37) = static_cast<char>(bytes.at(37) ^ 0xFF);
             CProgramFolder::Replace(data + "Book00.dat", bytes);
         },
         {"定跡ファイル[Data/Book00.dat]: 38バイト目の指し手の駒の種類が範囲外です。平手の対局では定跡なしで指します。"}},
        {"a handicap book missing", [](const std::string& data) { fs::remove(data + "Book03.dat"); },
         {"定跡ファイル[Data/Book03.dat]: ファイルがありません。角落ちの対局では定跡なしで指します。"}},
        {"every book missing",
         [](const std::string& data) {
             for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
                 if (entry.path().filename().string().rfind("Book", 0) == 0)
                     fs::remove(entry.path());
             }
         },
         {"定跡ファイル[Data/Book00.dat〜Book11.dat]: ファイルがありません。どの対局でも定跡なしで指します。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage(folder.ResetData());
        int nExit = -1;
        const std::vector<std::string> warnings = folder.Warnings(nExit);
        EXPECT_EQ(nExit, 0);  // the search is still made, with what could be read
        ASSERT_EQ(warnings.size(), c.warnings.size()) << ::testing::PrintToString(warnings);
        for (std::size_t i = 0; i < warnings.size(); i++)
            EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
    }
}

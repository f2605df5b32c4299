// tavrine-cli started beside a data folder with one thing damaged: the damage is told on standard error
// as a "warning: " line with what it costs the play, and the command still does its work.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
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
    std::vector<std::string> Warnings(int& nExit) const { return Warnings("think --level 1 'position startpos'", nExit); }

    // The "warning: " lines of a command (its arguments as the shell takes them) and its exit status; its
    // standard output is left in Output().
    std::vector<std::string> Warnings(const std::string& args, int& nExit) const
    {
        const std::string command = m_program + " " + args + " >" + m_dir.Path("out") + " 2>" + m_dir.Path("err");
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
    std::string Output() const { return m_dir.Read("out"); }
    // The size of a data file of the build.
    std::uintmax_t BuiltSize(const std::string& name) const { return fs::file_size(m_builtData / name); }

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

// The settings' damage is told by every command that builds the engine as the program does, in the same
// words and on the same stream as the search's.
TEST(CliStartupWarnings, EngineCommandTellsTheSameWarningsAsTheSearch)
{
    const CProgramFolder folder;
    const std::string data = folder.ResetData();
    CProgramFolder::Replace(data + "Tavrine.ini", "[SETTING]\r\nTHREAD_NUM=1\r\nHASH_SIZE=-5\r\nBOOK_SIZE=4294967300\r\n");
    fs::remove(data + "Book05.dat");
    int nExit = -1;
    const std::vector<std::string> think = folder.Warnings(nExit);
    ASSERT_EQ(nExit, 0);
    ASSERT_EQ(think.size(), 2u) << ::testing::PrintToString(think);
    EXPECT_EQ(think[0], "設定ファイルに壊れた行があるため、その行の設定は初期値で起動しました (" +
                            folder.DataPath("Tavrine.ini") + ": 3行目など2行)");
    EXPECT_EQ(think[1].rfind("定跡ファイル[Data/Book05.dat]: ファイルがありません。", 0), 0u) << think[1];
    for (const char* args : {"engine", "engine --log"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(folder.Warnings(args, nExit), think);
        EXPECT_EQ(nExit, 0);
        // The warnings stay off the standard output, which keeps the command's own report.
        EXPECT_EQ(folder.Output().find("warning: "), std::string::npos);
    }
}

// A parameter or progress-weight file of any size but its own is damaged, however it got so: the engine
// plays with what it has without the file (all-zero weights), and the warning names the file. The
// evaluation of a fixed position shows which weights are in force.
TEST(CliStartupWarnings, AParameterFileOfTheWrongSizeIsToldAndTheDefaultStands)
{
    const CProgramFolder folder;
    // A middle game with pieces in hand: every file's weights change its report.
    const std::string eval = "eval 'position sfen ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p5P1/2P1P1P1P/PPSP1PS2/2G1K2R1/LN3G1NL b Bb 25'";
    int nExit = -1;
    folder.ResetData();
    ASSERT_TRUE(folder.Warnings(eval, nExit).empty());
    const std::string withFiles = folder.Output();

    struct File {
        const char* name;
        const char* warning;  // what the warning line starts with
    };
    const File files[] = {
        {"ShogiParam_P0.dat", "評価関数のパラメータ[Data/ShogiParam_P0.dat]: ファイルサイズが想定外です ("},
        {"ShogiParam_PC.dat", "評価関数のパラメータ[Data/ShogiParam_PC.dat]: ファイルサイズが想定外です ("},
        {"PhaseParam.dat", "進行度のパラメータ[Data/PhaseParam.dat]: ファイルサイズが想定外です ("},
    };
    constexpr std::uintmax_t kLargeAppendix = std::uintmax_t{300} << 20;
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        // The default: what the engine does without the file.
        fs::remove(folder.ResetData() + file.name);
        ASSERT_EQ(folder.Warnings(eval, nExit).size(), 1u);
        const std::string withoutFile = folder.Output();
        ASSERT_EQ(nExit, 0);
        ASSERT_NE(withoutFile, withFiles) << "the position does not show the file's weights";

        const std::uintmax_t nSize = folder.BuiltSize(file.name);
        for (const std::uintmax_t nDamaged : {nSize - 1, nSize + 1, nSize + kLargeAppendix}) {
            SCOPED_TRACE(nDamaged);
            const std::string path = folder.ResetData() + file.name;
            std::ifstream in(folder.DataPath(file.name), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            // The file's own bytes first: only the size is wrong (the appendix is a hole on the disk).
            CProgramFolder::Replace(path, bytes.substr(0, std::min<std::size_t>(bytes.size(), nDamaged)));
            fs::resize_file(path, nDamaged);
            const std::vector<std::string> warnings = folder.Warnings(eval, nExit);
            EXPECT_EQ(nExit, 0);
            ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
            EXPECT_EQ(warnings[0].rfind(file.warning, 0), 0u) << warnings[0];
            EXPECT_NE(warnings[0].find(std::to_string(nDamaged) + "バイト、正しくは" + std::to_string(nSize) + "バイト"),
                      std::string::npos)
                << warnings[0];
            EXPECT_EQ(folder.Output(), withoutFile);
        }
    }
}

#include "platform/file_io.h"

#include "fifo_trap.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

TEST(FileIo, FilesAreReadWholeAndReplacedWhole)
{
    CTempDir dir;
    std::string big(200000, 'x');
    big[123456] = '\0';
    const std::string path = dir.Path("data.bin");
    ASSERT_TRUE(WriteFileAtomically(path, big));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, big);

    chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its permissions

    // A folder that does not exist: nothing is written; no temporary file is left beside the file.
    EXPECT_FALSE(WriteFileAtomically(dir.Path("missing/data.bin"), "x"));
    int nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        ++nFiles;
    EXPECT_EQ(nFiles, 1);
    EXPECT_FALSE(ReadFileBytes(dir.Path("missing.bin"), bytes));
    EXPECT_FALSE(ReadFileBytes(dir.Path(""), bytes));  // a folder is not a file
    EXPECT_EQ(bytes, "new");
}

TEST(FileIo, OnlyRegularFilesAreOpened)
{
    CTempDir dir;
    dir.Write("file.txt", "text");
    mkdir(dir.Path("folder").c_str(), 0700);
    const CFifoTrap fifo(dir.Path("fifo"));
    struct Case {
        const char* name;
        bool bOpens;
        const char* reason;
    };
    const Case cases[] = {
        {"file.txt", true, ""},
        {"missing", false, "No such file or directory"},
        {"folder", false, "not a regular file"},
        {"fifo", false, "not a regular file"},  // refused at once: no writer is waited for
    };
    for (const Case& c : cases) {
        std::string error;
        const int fd = OpenRegularFile(dir.Path(c.name), &error);
        EXPECT_EQ(fd >= 0, c.bOpens) << c.name;
        if (fd >= 0)
            close(fd);
        else
            EXPECT_EQ(error, dir.Path(c.name) + ": " + c.reason);
    }
    std::string bytes;
    EXPECT_FALSE(ReadFileBytes(dir.Path("fifo"), bytes));
    EXPECT_FALSE(fifo.Waited());
}

TEST(FileIo, SymbolicLinksAreKeptAndTheirTargetsWritten)
{
    // link -> chain (relative) -> sub/real, which does not exist yet.
    CTempDir dir;
    mkdir(dir.Path("sub").c_str(), 0700);
    ASSERT_EQ(symlink(dir.Path("sub/real").c_str(), dir.Path("chain").c_str()), 0);
    ASSERT_EQ(symlink("chain", dir.Path("link").c_str()), 0);
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(WriteFileAtomically(dir.Path("link"), text));
        EXPECT_EQ(dir.Read("sub/real"), text);
    }
    struct stat st;
    for (const char* name : {"link", "chain"}) {
        ASSERT_EQ(lstat(dir.Path(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    ASSERT_EQ(symlink("loop", dir.Path("loop").c_str()), 0);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir.Path("loop"), "x", &error));
    EXPECT_NE(error, "");
}

// Writing never puts a file in the place of something that is not one: a folder, a FIFO (or a link to
// it) stays as it was, with the reason given; the appending helper refuses them too, without waiting.
TEST(FileIo, WritesGoOnlyToRegularFiles)
{
    CTempDir dir;
    mkdir(dir.Path("folder").c_str(), 0700);
    const CFifoTrap fifo(dir.Path("fifo"));
    ASSERT_EQ(symlink(dir.Path("fifo").c_str(), dir.Path("to_fifo").c_str()), 0);
    for (const char* name : {"folder", "fifo", "to_fifo"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(dir.Path(name), "x", &error));
        EXPECT_EQ(error, dir.Path(name) + ": not a regular file");
        error.clear();
        EXPECT_FALSE(AppendToFile(dir.Path(name), "x", &error));
        EXPECT_NE(error, "");
    }
    struct stat st;
    ASSERT_EQ(stat(dir.Path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(fifo.Waited());
    int nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        ++nFiles;
    EXPECT_EQ(nFiles, 3);  // no temporary file left
}

// A replacement written piece by piece: the old file stays until the commit; one left uncommitted is
// removed with its object, the old file untouched. Appending adds to a file or makes it.
TEST(FileIo, ReplacementsAndAppendsKeepTheOldFileUntilTheyAreWhole)
{
    CTempDir dir;
    const std::string path = dir.Write("report.txt", "old");
    {
        CReplacementFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Append("new "));
        ASSERT_TRUE(file.Append("text"));
        EXPECT_EQ(dir.Read("report.txt"), "old");
    }
    EXPECT_EQ(dir.Read("report.txt"), "old");
    {
        CReplacementFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Append("new text"));
        ASSERT_TRUE(file.Sync());
        ASSERT_TRUE(file.Commit());
        EXPECT_FALSE(file.Failed());
    }
    EXPECT_EQ(dir.Read("report.txt"), "new text");
    int nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        ++nFiles;
    EXPECT_EQ(nFiles, 1);

    ASSERT_TRUE(AppendToFile(path, " and more"));
    ASSERT_TRUE(AppendToFile(dir.Path("made.txt"), "line\n"));
    EXPECT_EQ(dir.Read("report.txt"), "new text and more");
    EXPECT_EQ(dir.Read("made.txt"), "line\n");
}

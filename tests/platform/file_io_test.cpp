#include "platform/file_io.h"

#include "fifo_trap.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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

namespace {

// The names in a folder besides the one the test made there: what a change set left behind.
std::vector<std::string> OtherNames(const std::string& folder, const std::string& name)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename() != name)
            names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

// Three replacements that go in together, the k-th failing as it takes its place: those before it get
// their old text back (a file that was not there is removed again), those after it are never touched,
// and no kept copy or temporary file is left. Without a failure all three stand and nothing is kept.
TEST(FileIo, ChangeSetsStandOrFallTogether)
{
    enum { NONE, FOLDER_IN_PLACE, FOLDER_GONE };
    for (const int nHow : {NONE, FOLDER_IN_PLACE, FOLDER_GONE}) {
        for (int nFail = 0; nFail < (nHow == NONE ? 1 : 3); nFail++) {
            SCOPED_TRACE("how " + std::to_string(nHow) + ", file " + std::to_string(nFail));
            CTempDir dir;
            CReplacementFile files[3];
            for (int i = 0; i < 3; i++) {
                const std::string folder = "f" + std::to_string(i);
                std::filesystem::create_directory(dir.Path(folder));
                if (i != 1)  // the second is a new file
                    dir.Write(folder + "/t.txt", "old " + std::to_string(i));
                ASSERT_TRUE(files[i].Open(dir.Path(folder + "/t.txt")));
                ASSERT_TRUE(files[i].Append("new " + std::to_string(i)));
            }
            const std::string failing = dir.Path("f" + std::to_string(nFail) + "/t.txt");
            if (nHow == FOLDER_IN_PLACE) {
                std::filesystem::remove(failing);
                std::filesystem::create_directory(failing);
            } else if (nHow == FOLDER_GONE) {
                std::filesystem::remove_all(dir.Path("f" + std::to_string(nFail)));
            }
            CFileChangeSet changes;
            int nDone = 0;
            while (nDone < 3 && changes.Commit(files[nDone]))
                nDone++;
            if (nHow == NONE) {
                ASSERT_EQ(nDone, 3) << changes.Error();
                changes.Finish();
            } else {
                EXPECT_EQ(nDone, nFail);
                EXPECT_EQ(changes.Error().rfind(failing + ": ", 0), 0u) << changes.Error();
                EXPECT_TRUE(changes.Rollback());
                EXPECT_EQ(changes.Left(), "");
            }
            for (CReplacementFile& file : files)
                file.Discard();  // those after the failure, given up as their owner would
            for (int i = 0; i < 3; i++) {
                const std::string folder = "f" + std::to_string(i);
                if (nHow != NONE && i == nFail) {
                    EXPECT_EQ(std::filesystem::is_directory(dir.Path(folder + "/t.txt")), nHow == FOLDER_IN_PLACE);
                    continue;
                }
                const bool bOld = nHow != NONE;
                if (bOld && i == 1)
                    EXPECT_FALSE(std::filesystem::exists(dir.Path(folder + "/t.txt")));
                else
                    EXPECT_EQ(dir.Read(folder + "/t.txt"), (bOld ? "old " : "new ") + std::to_string(i));
                EXPECT_EQ(OtherNames(dir.Path(folder), "t.txt"), std::vector<std::string>{});
            }
        }
    }
}

// Moves and removals are taken back, the last first; what cannot go back is named with the place of its
// earlier text, which is kept.
TEST(FileIo, AChangeSetTakesMovesBackAndSaysWhatItCouldNot)
{
    CTempDir dir;
    dir.Write("r.txt", "report");
    dir.Write("r0.txt", "earlier 0");
    dir.Write("r1.txt", "earlier 1");
    {
        CFileChangeSet changes;
        ASSERT_TRUE(changes.Remove(dir.Path("r1.txt")));
        ASSERT_TRUE(changes.Move(dir.Path("r0.txt"), dir.Path("r1.txt")));
        ASSERT_TRUE(changes.Move(dir.Path("r.txt"), dir.Path("r0.txt")));
        ASSERT_TRUE(changes.Move(dir.Path("missing.txt"), dir.Path("r.txt")));  // nothing to move
        EXPECT_FALSE(std::filesystem::exists(dir.Path("r.txt")));
        EXPECT_EQ(dir.Read("r1.txt"), "earlier 0");
        EXPECT_TRUE(changes.Rollback());
    }
    EXPECT_EQ(dir.Read("r.txt"), "report");
    EXPECT_EQ(dir.Read("r0.txt"), "earlier 0");
    EXPECT_EQ(dir.Read("r1.txt"), "earlier 1");
    EXPECT_EQ(OtherNames(dir.Path(""), "").size(), 3u);

    // A commit whose target became a folder before the rollback: the earlier text stays in the kept file.
    CReplacementFile file;
    ASSERT_TRUE(file.Open(dir.Path("r.txt")));
    ASSERT_TRUE(file.Append("new"));
    CFileChangeSet changes;
    ASSERT_TRUE(changes.Commit(file));
    std::filesystem::remove(dir.Path("r.txt"));
    std::filesystem::create_directory(dir.Path("r.txt"));
    dir.Write("r.txt/inside", "x");
    EXPECT_FALSE(changes.Rollback());
    const std::string left = changes.Left();
    const std::string prefix = dir.Path("r.txt") + ": not put back (";
    ASSERT_EQ(left.rfind(prefix, 0), 0u) << left;
    const std::size_t at = left.find("its earlier text is in ");
    ASSERT_NE(at, std::string::npos) << left;
    const std::string kept = left.substr(at + std::strlen("its earlier text is in "));
    std::ifstream in(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "report");
}

// Whole-file reads and safe replacements of data files.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Opens an existing file for reading only when it is a regular file. The open never waits: a FIFO,
// device or folder in the file's place is refused rather than read. Returns the descriptor, or -1 with
// the reason in *pError ("path: reason") and errno kept (ENOENT when nothing is there).
int OpenRegularFile(const std::string& path, std::string* pError = nullptr);
// Reads from an open descriptor until nBytes are in the buffer or the file ends; the number of bytes read,
// or -1 on a read error (errno kept).
long long ReadUpTo(int fd, void* pBuffer, std::size_t nBytes);
// Reads a whole regular file (any size) into bytes; false, bytes unchanged, when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* pError = nullptr);
// Replaces the file with bytes through a temporary file in the same folder and a rename, so the old
// file stays whole until the new one is complete and synced; on any failure it is left as it was.
// A symbolic link is kept: its target is replaced. A replaced file keeps its permissions. Anything but a
// regular file in the target's place (a folder, a device, a FIFO) is refused and left as it is.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* pError = nullptr);

// Appends bytes to a regular file, creating it when it is missing; never waits on a FIFO or device in its
// place (refused as not a regular file). A write or close that fails takes the file back to its old size,
// so no half line is left, and removes a file it made; false with the reason in *pError.
bool AppendToFile(const std::string& path, std::string_view bytes, std::string* pError = nullptr);

// Empty when AppendToFile could add to path: a regular file there that may be written, or nothing there
// and a folder that takes a new file. Otherwise "path: reason". Nothing is made by the check.
std::string AppendPlaceProblem(const std::string& path);

// A file written piece by piece that replaces its target only when it is complete: Open creates a
// temporary file beside the target (so an unwritable place is known before any work is done), Append
// writes to it, Commit syncs it and renames it over the target. The first failure is kept with its
// reason and every later call does nothing; an object destroyed or discarded without a commit removes
// its temporary file and leaves the target as it was. Targets are taken as WriteFileAtomically takes them.
class CReplacementFile {
public:
    CReplacementFile() = default;
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    bool Open(const std::string& path);
    bool Append(std::string_view bytes);
    // Puts what was appended on the disk, so that a Commit after it only has the rename left to do.
    bool Sync();
    // Syncs and closes the temporary file: the text is complete on the disk and only the rename is left.
    bool Close();
    bool Commit();
    void Discard();

    bool Failed() const { return !m_strError.empty(); }
    const std::string& Error() const { return m_strError; }  // "path: reason"
    const std::string& Target() const { return m_strTarget; }

private:
    bool CheckOpen();
    bool FailWithErrno();

    int m_fd = -1;
    std::string m_strTarget;  // the file replaced: the path, its links followed
    std::string m_strTemp;
    std::string m_strError;
};

// Changes to several files that stand or fall together. Each step keeps what it replaces or removes
// beside it under a new name until Finish; when a step fails, Rollback takes every earlier step back, the
// last first, so the files are as they were before the first step. Only regular files are kept aside:
// anything else in a step's way fails the step. A set neither finished nor rolled back is rolled back
// when it is destroyed.
class CFileChangeSet {
public:
    CFileChangeSet() = default;
    ~CFileChangeSet();
    CFileChangeSet(const CFileChangeSet&) = delete;
    CFileChangeSet& operator=(const CFileChangeSet&) = delete;

    // Puts the complete replacement in its target's place; the target's old file is kept. On a failure
    // the replacement is given up and the target left as it was.
    bool Commit(CReplacementFile& file);
    // Renames the file at from to to; a file at to is kept. A missing from is no change and no failure.
    bool Move(const std::string& from, const std::string& to);
    // Removes the file (kept until Finish). A missing file is no change and no failure.
    bool Remove(const std::string& path);

    // Every step stands: the kept files are deleted.
    void Finish();
    // Every step taken back. True when every file is as it was; otherwise Left() tells, file by file, what
    // could not be put back and where its earlier text is.
    bool Rollback();

    const std::string& Error() const { return m_strError; }  // the step that failed: "path: reason"
    const std::string& Left() const { return m_strLeft; }

private:
    enum EStep { STEP_COMMIT, STEP_MOVE, STEP_REMOVE };
    struct CStep {
        EStep nKind;
        std::string strPath;   // the target, the name moved to, or the file removed
        std::string strFrom;   // for a move: where the file came from
        std::string strAside;  // the file that stood at strPath, kept; empty when there was none
    };
    bool KeepAside(const std::string& path, bool bLink, std::string& aside);
    bool Fail(const std::string& path);
    bool Undo(const CStep& step);

    std::vector<CStep> m_Steps;
    std::string m_strError;
    std::string m_strLeft;
};

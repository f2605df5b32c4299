// Whole-file reads and safe replacements of data files.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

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
// so no half line is left; false with the reason in *pError.
bool AppendToFile(const std::string& path, std::string_view bytes, std::string* pError = nullptr);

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

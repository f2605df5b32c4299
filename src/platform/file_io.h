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
// A symbolic link is kept: its target is replaced. A replaced file keeps its permissions.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* pError = nullptr);

// Whole-file reads that never wait on a FIFO or device, and replacements through a temporary file.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Stores "path: reason" for the caller; errno is left as it was.
void SetError(std::string* pError, const std::string& path, const char* reason)
{
    const int nSaved = errno;
    if (pError)
        *pError = path + ": " + reason;
    errno = nSaved;
}

void SetErrnoError(std::string* pError, const std::string& path)
{
    SetError(pError, path, std::strerror(errno));
}

// The file a write to path must replace: a symbolic link is followed to its target (also one that does
// not exist yet), so the link itself stays. False on a loop of links.
bool ResolveLinks(const std::string& path, std::string& target, std::string* pError)
{
    target = path;
    for (int nHops = 0; nHops < 40; ++nHops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            SetErrnoError(pError, target);
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        const std::size_t nSlash = target.rfind('/');
        target = (link.front() == '/' || nSlash == std::string::npos) ? link : target.substr(0, nSlash + 1) + link;
    }
    errno = ELOOP;
    SetErrnoError(pError, path);
    return false;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t nSlash = path.rfind('/');
    return nSlash == std::string::npos ? std::string(".") : nSlash == 0 ? std::string("/") : path.substr(0, nSlash);
}

// A new file beside the target, created exclusively; open() applies the umask, as for any new file.
int CreateTempFile(const std::string& target, std::string& tempPath, std::string* pError)
{
    static std::atomic<unsigned> s_nSerial{0};
    for (int nTry = 0; nTry < 100; ++nTry) {
        tempPath = target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(s_nSerial.fetch_add(1));
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    SetErrnoError(pError, target);
    return -1;
}

bool WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t nLeft = bytes.size();
    while (nLeft > 0) {
        const ssize_t n = write(fd, p, nLeft);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        nLeft -= static_cast<std::size_t>(n);
    }
    return true;
}

// Fills the temporary file and closes it: the old file's permissions, the bytes, then fsync and close,
// each checked, so the rename only ever puts a complete file in place.
bool FillTempFile(int fd, const std::string& target, std::string_view bytes, std::string* pError)
{
    struct stat st;
    bool bOk = stat(target.c_str(), &st) != 0 || fchmod(fd, st.st_mode & 07777) == 0;
    bOk = bOk && WriteAll(fd, bytes) && fsync(fd) == 0;
    if (!bOk)
        SetErrnoError(pError, target);
    if (close(fd) != 0 && bOk) {
        SetErrnoError(pError, target);
        bOk = false;
    }
    return bOk;
}

// Makes the rename itself durable; a failure here changes nothing the caller could act on.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

int OpenRegularFile(const std::string& path, std::string* pError)
{
    // O_NONBLOCK lets the open of a FIFO return at once; the file type is then checked on what was opened.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetErrnoError(pError, path);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        SetErrnoError(pError, path);
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        SetError(pError, path, "not a regular file");
        return -1;
    }
    const int nFlags = fcntl(fd, F_GETFL);
    if (nFlags == -1 || fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) == -1) {
        SetErrnoError(pError, path);
        close(fd);
        return -1;
    }
    return fd;
}

long long ReadUpTo(int fd, void* pBuffer, std::size_t nBytes)
{
    char* p = static_cast<char*>(pBuffer);
    std::size_t nDone = 0;
    while (nDone < nBytes) {
        const ssize_t n = read(fd, p + nDone, nBytes - nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        nDone += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(nDone);
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* pError)
{
    const int fd = OpenRegularFile(path, pError);
    if (fd < 0)
        return false;
    std::string data;
    char buffer[65536];
    bool bOk = true;
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetErrnoError(pError, path);
            bOk = false;
        }
        if (n <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    if (bOk)
        bytes = std::move(data);
    return bOk;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* pError)
{
    CReplacementFile file;
    const bool bOk = file.Open(path) && file.Append(bytes) && file.Commit();
    if (!bOk && pError)
        *pError = file.Error();
    return bOk;
}

bool AppendToFile(const std::string& path, std::string_view bytes, std::string* pError)
{
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetErrnoError(pError, path);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        SetErrnoError(pError, path);
        close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        SetError(pError, path, "not a regular file");
        return false;
    }
    const int nFlags = fcntl(fd, F_GETFL);
    bool bOk = nFlags != -1 && fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) != -1 && WriteAll(fd, bytes) && fsync(fd) == 0;
    if (!bOk) {
        SetErrnoError(pError, path);
        if (ftruncate(fd, st.st_size) != 0) {
            // The reason above is the one to tell; the file keeps what was written of the bytes.
        }
    }
    if (close(fd) != 0 && bOk) {
        SetErrnoError(pError, path);
        bOk = false;
    }
    return bOk;
}

CReplacementFile::~CReplacementFile()
{
    Discard();
}

bool CReplacementFile::Open(const std::string& path)
{
    Discard();
    m_strError.clear();
    std::string target;
    if (!ResolveLinks(path, target, &m_strError))
        return false;
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        SetError(&m_strError, path, "not a regular file");
        return false;
    }
    m_fd = CreateTempFile(target, m_strTemp, &m_strError);
    if (m_fd < 0)
        return false;
    m_strTarget = target;
    return true;
}

// False, with a reason unless an earlier failure gave one, when there is no temporary file to write.
bool CReplacementFile::CheckOpen()
{
    if (m_fd >= 0)
        return true;
    if (m_strError.empty())
        SetError(&m_strError, m_strTarget, "not open");
    return false;
}

// Keeps the system's reason for the last call and gives the temporary file up.
bool CReplacementFile::FailWithErrno()
{
    SetErrnoError(&m_strError, m_strTarget);
    Discard();
    return false;
}

bool CReplacementFile::Append(std::string_view bytes)
{
    return CheckOpen() && (WriteAll(m_fd, bytes) || FailWithErrno());
}

bool CReplacementFile::Sync()
{
    return CheckOpen() && (fsync(m_fd) == 0 || FailWithErrno());
}

bool CReplacementFile::Commit()
{
    if (!CheckOpen())
        return false;
    const int fd = m_fd;
    m_fd = -1;
    bool bOk = FillTempFile(fd, m_strTarget, {}, &m_strError);
    if (bOk && std::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        SetErrnoError(&m_strError, m_strTarget);
        bOk = false;
    }
    if (!bOk) {
        unlink(m_strTemp.c_str());
        m_strTemp.clear();
        return false;
    }
    m_strTemp.clear();
    SyncFolder(FolderOf(m_strTarget));
    return true;
}

void CReplacementFile::Discard()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_strTemp.empty()) {
        unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
}

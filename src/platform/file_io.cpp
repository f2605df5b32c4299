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
    // A file made here is removed again when its bytes do not go in (a full disk leaves no empty file).
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
    bool bCreated = false;
    int fd = open(path.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
        fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
        bCreated = fd >= 0;
        if (fd < 0 && errno == EEXIST)  // made meanwhile, or a link to a missing file: made through it
            fd = open(path.c_str(), kFlags | O_CREAT, 0666);
    }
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
    if (!bOk && bCreated)
        unlink(path.c_str());
    return bOk;
}

std::string AppendPlaceProblem(const std::string& path)
{
    std::string error;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            SetError(&error, path, "not a regular file");
        else if (access(path.c_str(), W_OK) != 0)
            SetErrnoError(&error, path);
    } else if (errno != ENOENT || access(FolderOf(path).c_str(), W_OK | X_OK) != 0) {
        SetErrnoError(&error, path);
    }
    return error;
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

bool CReplacementFile::Close()
{
    if (m_fd < 0)
        return !m_strTemp.empty() || CheckOpen();
    const int fd = m_fd;
    m_fd = -1;
    if (!FillTempFile(fd, m_strTarget, {}, &m_strError)) {
        unlink(m_strTemp.c_str());
        m_strTemp.clear();
        return false;
    }
    return true;
}

bool CReplacementFile::Commit()
{
    if (!Close())
        return false;
    if (std::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        SetErrnoError(&m_strError, m_strTarget);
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

CFileChangeSet::~CFileChangeSet()
{
    if (!m_Steps.empty())
        Rollback();
}

// Keeps the regular file at path under a new name beside it: a hard link, so that the file also stays in
// its place, or (bLink false, or a file system without links) a rename. Nothing at path: aside empty.
bool CFileChangeSet::KeepAside(const std::string& path, bool bLink, std::string& aside)
{
    static std::atomic<unsigned> s_nSerial{0};
    aside.clear();
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || Fail(path);
    if (!S_ISREG(st.st_mode)) {
        SetError(&m_strError, path, "not a regular file");
        return false;
    }
    for (int nTry = 0; nTry < 100; ++nTry) {
        const std::string name = path + ".old" + std::to_string(getpid()) + "_" + std::to_string(s_nSerial.fetch_add(1));
        if (bLink && link(path.c_str(), name.c_str()) == 0) {
            aside = name;
            return true;
        }
        if (bLink && errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK && errno != EEXIST)
            return Fail(path);
        if (bLink && errno == EEXIST)
            continue;
        struct stat taken;
        if (lstat(name.c_str(), &taken) == 0)
            continue;
        if (std::rename(path.c_str(), name.c_str()) != 0)
            return Fail(path);
        aside = name;
        return true;
    }
    errno = EEXIST;
    return Fail(path);
}

bool CFileChangeSet::Fail(const std::string& path)
{
    SetErrnoError(&m_strError, path);
    return false;
}

bool CFileChangeSet::Commit(CReplacementFile& file)
{
    if (!file.Close()) {
        m_strError = file.Error();
        return false;
    }
    CStep step{STEP_COMMIT, file.Target(), {}, {}};
    if (!KeepAside(step.strPath, true, step.strAside)) {
        file.Discard();
        return false;
    }
    if (!file.Commit()) {
        m_strError = file.Error();
        Undo(step);  // only the kept file to let go of (or to put back, when it was renamed aside)
        return false;
    }
    m_Steps.push_back(std::move(step));
    return true;
}

bool CFileChangeSet::Move(const std::string& from, const std::string& to)
{
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return errno == ENOENT || Fail(from);
    if (!S_ISREG(st.st_mode)) {
        SetError(&m_strError, from, "not a regular file");
        return false;
    }
    CStep step{STEP_MOVE, to, from, {}};
    if (!KeepAside(to, false, step.strAside))
        return false;
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        Fail(to);
        step.strFrom.clear();  // nothing was moved: only the kept file goes back
        Undo(step);
        return false;
    }
    m_Steps.push_back(std::move(step));
    return true;
}

bool CFileChangeSet::Remove(const std::string& path)
{
    CStep step{STEP_REMOVE, path, {}, {}};
    if (!KeepAside(path, false, step.strAside))
        return false;
    if (!step.strAside.empty())
        m_Steps.push_back(std::move(step));
    return true;
}

// Takes one step back; what cannot be put back is added to Left() with the place of its earlier text.
bool CFileChangeSet::Undo(const CStep& step)
{
    bool bOk = true;
    auto left = [&](const std::string& path, const std::string& kept) {
        const std::string reason = std::strerror(errno);
        m_strLeft += (m_strLeft.empty() ? "" : "; ") + path + ": not put back (" + reason + ")" +
                     (kept.empty() ? "" : ", its earlier text is in " + kept);
        bOk = false;
    };
    if (step.nKind == STEP_MOVE && !step.strFrom.empty() && std::rename(step.strPath.c_str(), step.strFrom.c_str()) != 0)
        left(step.strFrom, step.strPath);
    if (!step.strAside.empty()) {
        // A hard link to the file still in place renames onto it as nothing: the link is then removed.
        if (std::rename(step.strAside.c_str(), step.strPath.c_str()) != 0)
            left(step.strPath, step.strAside);
        else
            unlink(step.strAside.c_str());
    } else if (step.nKind == STEP_COMMIT && unlink(step.strPath.c_str()) != 0 && errno != ENOENT) {
        left(step.strPath, "");
    }
    return bOk;
}

bool CFileChangeSet::Rollback()
{
    bool bOk = true;
    for (auto it = m_Steps.rbegin(); it != m_Steps.rend(); ++it)
        bOk = Undo(*it) && bOk;
    m_Steps.clear();
    return bOk;
}

void CFileChangeSet::Finish()
{
    for (const CStep& step : m_Steps)
        if (!step.strAside.empty())
            unlink(step.strAside.c_str());
    m_Steps.clear();
}

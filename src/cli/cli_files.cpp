/*
 * Checks the files named on the command line with stat before any work starts. InputFileProblem
 * classifies the path by errno and file type, then opens it once. OutputFileProblem compares the
 * output with the input by device and inode, then opens a replacement file and discards it.
 */
#include "cli/cli_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_io.h"

std::string InputFileProblem(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP)
            return path + ": not a regular file (a loop of symbolic links)";
        if (errno == ENOENT)
            return path + ": no such file";
        return path + ": cannot read: " + std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode))
        return path + ": not a regular file";
    std::string error;
    // stat does not show whether the file can be read, so the file is opened and closed again.
    const int fd = OpenRegularFile(path, &error);
    if (fd < 0)
        return "cannot read " + error;
    close(fd);
    return {};
}

std::string OutputFileProblem(const std::string& out, const std::string& input)
{
    struct stat outStat, inStat;
    // The same st_dev and st_ino means the same file under any name. If either stat fails, for
    // example because out does not exist yet, the check passes.
    if (stat(out.c_str(), &outStat) == 0 && stat(input.c_str(), &inStat) == 0 && outStat.st_dev == inStat.st_dev &&
        outStat.st_ino == inStat.st_ino)
        return out + ": the output would replace the input";
    CReplacementFile probe;
    if (!probe.Open(out))
        return "cannot write " + probe.Error();
    probe.Discard();
    return {};
}

// Runs tavrine-cli as a user runs it, keeping its exit status and both outputs.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../platform/temp_dir.h"

struct CRun {
    int nExit = -1;
    std::string out;
    std::string err;
};

// prefix: shell words run before the command (limits for it).
inline CRun RunCli(const std::vector<std::string>& args, const std::string& prefix = "")
{
    CTempDir dir;
    std::string command = prefix + TAVRINE_CLI;
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " >" + dir.Path("out") + " 2>" + dir.Path("err");
    const int status = std::system(command.c_str());
    CRun run;
    run.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = dir.Read("out");
    run.err = dir.Read("err");
    return run;
}

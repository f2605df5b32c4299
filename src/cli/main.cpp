// tavrine-cli: the engine, records and tools without a window, for tests and measurements.
#include <algorithm>
#include <cstdio>

#include "cli/command.h"

// The function-local static is built on first use. This lets each file's static registrar push
// into it no matter which translation unit initialises first.
std::vector<CliCommand>& CliCommands()
{
    static std::vector<CliCommand> commands;
    return commands;
}

static void PrintUsage()
{
    std::printf("usage: tavrine-cli COMMAND [ARGS...]\n\ncommands:\n");
    // This is a copy, so sorting for display leaves the registration order untouched. The name
    // column is padded to the longest name; "think" pads to 11 beside "threadbench".
    auto commands = CliCommands();
    std::sort(commands.begin(), commands.end(), [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    int nWidth = 0;
    for (const auto& c : commands)
        nWidth = std::max(nWidth, static_cast<int>(c.name.size()));
    for (const auto& c : commands)
        std::printf("  %-*s  %s\n", nWidth, c.name.c_str(), c.usage.c_str());
    if (commands.empty())
        std::printf("  (none yet)\n");
}

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        PrintUsage();
        // A bare call is a usage error and exits 2. An explicit request for help exits 0.
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    // The first registered command with the name runs. It receives only the arguments after the
    // command name.
    for (const auto& c : CliCommands()) {
        if (c.name == name)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "tavrine-cli: unknown command '%s'\n\n", name.c_str());
    PrintUsage();
    return 2;
}

// tavrine-cli commands: each file registers its own command with a static CliCommandRegistrar.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct CliCommand {
    std::string name;
    std::string usage;  // one line: arguments and what it does
    std::function<int(const std::vector<std::string>& args)> run;  // args after the command name
};

std::vector<CliCommand>& CliCommands();

struct CliCommandRegistrar {
    explicit CliCommandRegistrar(CliCommand command) { CliCommands().push_back(std::move(command)); }
};

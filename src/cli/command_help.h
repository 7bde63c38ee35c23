#pragma once
// What the command line tells about itself: each command's exit statuses at
// the end of its --help, `help COMMAND`, and a near name for a mistyped
// command.
#include <CLI/CLI.hpp>
#include <string>
#include <utility>
#include <vector>

namespace rav::cli {

// An exit status and what it means for one command.
using ExitStatusLine = std::pair<int, std::string>;

// Ends the command's --help with its exit statuses; bad usage (64) is added.
void SetExitStatuses(CLI::App* command, std::vector<ExitStatusLine> lines);

// Whether Word names a command.
bool IsCommand(const CLI::App& app, const std::string& word);

// The command whose name is nearest to Word (at most two letters changed,
// or Word a prefix of one name); empty when none is near enough.
std::string NearestCommand(const CLI::App& app, const std::string& word);

// The message for a word that names no command.
std::string UnknownCommandText(const CLI::App& app, const std::string& word);

// `help [COMMAND]`: prints the program's or the command's --help.
void AddHelpCommand(CLI::App& app, int& status);

}  // namespace rav::cli

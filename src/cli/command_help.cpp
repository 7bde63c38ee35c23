/*
 * Builds the text the command line gives about itself. It adds an exit-status footer to each
 * command's help, provides a help subcommand that prints the app's or one command's help, and
 * suggests a near name for a mistyped command. Command names are read from the app on every call,
 * so every subcommand registered before the call is included.
 */
#include "cli/command_help.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/cli_prompter.h"

namespace rav::cli {

namespace {

// Levenshtein distance kept in a single row. Before row[j] is overwritten, it is saved so that it
// becomes the diagonal, the previous row's value at j-1, for the next column. E.g. "chek" and
// "check" give 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(command->get_name());
  return names;
}

}  // namespace

void SetExitStatuses(CLI::App* command, std::vector<ExitStatusLine> lines) {
  // The usage status 64 is appended last for every command, so the callers list only their own
  // statuses.
  lines.emplace_back(kExitUsage, "bad usage: an unknown option, a missing or malformed argument");
  std::ostringstream text;
  text << "Exit status:\n";
  // Each status is left-aligned in four characters, e.g. "  0   the help was shown".
  for (const auto& [status, meaning] : lines) text << "  " << std::left << std::setw(4) << status << meaning << "\n";
  command->footer(text.str());
}

bool IsCommand(const CLI::App& app, const std::string& word) {
  const std::vector<std::string> names = CommandNames(app);
  return std::find(names.begin(), names.end(), word) != names.end();
}

std::string NearestCommand(const CLI::App& app, const std::string& word) {
  std::string best;
  // Starting at 3 means only distances 0 to 2 are accepted. A word of two or more letters that
  // begins a name counts as 1, e.g. "ch" for "check". On a tie the earlier name stays, because
  // only a strictly smaller distance replaces it.
  size_t bestDistance = 3;
  for (const std::string& name : CommandNames(app)) {
    const size_t distance = name.rfind(word, 0) == 0 && word.size() >= 2 ? 1 : EditDistance(word, name);
    if (distance < bestDistance) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

std::string UnknownCommandText(const CLI::App& app, const std::string& word) {
  const std::string nearest = NearestCommand(app, word);
  if (!nearest.empty()) return "'" + word + "' is not a ravkit-cli command. Did you mean '" + nearest + "'?";
  std::string names;
  for (const std::string& name : CommandNames(app)) names += (names.empty() ? "" : ", ") + name;
  return "'" + word + "' is not a ravkit-cli command. The commands are: " + names;
}

void AddHelpCommand(CLI::App& app, int& status) {
  auto topic = std::make_shared<std::string>();
  auto* help = app.add_subcommand("help", "Show the help of the program or of one command");
  help->add_option("COMMAND", *topic, "Command to explain");
  SetExitStatuses(help, {{kExitOk, "the help was shown"}});
  help->callback([&app, topic, &status] {
    if (topic->empty()) {
      std::cout << app.help();
      status = kExitOk;
      return;
    }
    const CLI::App* command = nullptr;
    // Only an exact name match counts here; any other topic goes to UnknownCommandText and exit
    // 64.
    for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; }))
      if (c->get_name() == *topic) command = c;
    if (!command) {
      std::cerr << "error: " << UnknownCommandText(app, *topic) << "\n";
      status = kExitUsage;
      return;
    }
    std::cout << command->help(app.get_name());
    status = kExitOk;
  });
}

}  // namespace rav::cli

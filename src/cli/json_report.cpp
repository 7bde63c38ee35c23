/*
 * Writes the JSON reports to standard output. Each report is indented by two spaces, carries
 * "version", and ends with a newline and a flush; PrintFailureJson wraps a single error message
 * with help 0 in an ok false report.
 */
#include "cli/json_report.h"

#include <iostream>

#include "app/version.h"
#include "platform/ansi_text.h"

namespace rav::cli {

void AddVersion(nlohmann::json& report) { report["version"] = kVersion; }

void PrintJson(nlohmann::json report) {
  AddVersion(report);
  std::cout << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n" << std::flush;
}

void PrintFailureJson(const std::string& text) {
  PrintJson({{"ok", false},
             {"messages", nlohmann::json::array({{{"kind", "error"}, {"text", Utf8FromAnsi(text)}, {"help", 0}}})}});
}

}  // namespace rav::cli

#pragma once
// The one JSON object a command prints with --json. Every report carries the
// program's version beside "ok"; a command that fails in a way it did not
// foresee still answers with one object, "ok": false and the message.
#include <nlohmann/json.hpp>
#include <string>

namespace rav::cli {

// Adds "version" to a report, as every report carries it.
void AddVersion(nlohmann::json& report);

// Adds "version" and prints the report on standard output. Text that is not
// UTF-8 is replaced rather than thrown over, so the report always appears.
void PrintJson(nlohmann::json report);

// The report of a command that could not run at all: "ok": false and one
// error message.
void PrintFailureJson(const std::string& text);

}  // namespace rav::cli

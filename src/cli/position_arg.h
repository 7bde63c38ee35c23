#pragma once
// A byte position in a data file as a user types it: in the form the check
// prints it (270h), as a C hexadecimal number (0x270) or in decimal (624).
#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace rav::cli {

// The position, or nothing when Text is none of the three forms or is
// beyond what a data file can hold.
std::optional<int64_t> ParsePosition(const std::string& text);

// Turns an option's text into its decimal position, or refuses it with a
// message naming the text.
CLI::Validator PositionArgument();

}  // namespace rav::cli

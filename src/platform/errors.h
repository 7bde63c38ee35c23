#pragma once
// Failures of file operations carry the system's message, as the file
// system of the classic program words them ("File not found", ...).
#include <stdexcept>
#include <string>

namespace rav {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// An input/output failure of the file system.
class InOutError : public Error {
 public:
  explicit InOutError(const std::string& message) : Error(message) {}
  // The message for an errno value, worded as the classic file system does.
  static InOutError FromErrno(int err);
};

inline constexpr const char* kReadPastEnd = "Read past end of file";

}  // namespace rav

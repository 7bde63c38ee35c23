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

// A failure of the file system at one path. The message names both:
// "Disk Full (/data/oak.tav/control.ged)". The error number stays, so that
// a full disk can be told apart from other failures.
class FileError : public InOutError {
 public:
  FileError(int code, std::string path);
  FileError(int code, std::string path, std::string systemMessage);
  // A failure to write or flush: an input/output error is a write error.
  static FileError Writing(int code, std::string path);
  int Code() const { return code_; }
  const std::string& Path() const { return path_; }
  // The system's message alone, without the path.
  const std::string& SystemMessage() const { return systemMessage_; }
  bool DiskFull() const;

 private:
  int code_;
  std::string path_;
  std::string systemMessage_;
};

// The system's message for an errno value ("Disk Full", "File not found").
std::string SystemMessageFor(int err);

inline constexpr const char* kReadPastEnd = "Read past end of file";

}  // namespace rav

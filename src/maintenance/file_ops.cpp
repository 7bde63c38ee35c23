#include "maintenance/file_ops.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/file_sync.h"

namespace rav {

namespace {

namespace fs = std::filesystem;

constexpr size_t kStreamBuffer = 64 * 1024;

class DiskFile : public OpenFile {
 public:
  explicit DiskFile(std::FILE* file) : file_(file) { std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer); }
  ~DiskFile() override {
    if (file_) std::fclose(file_);
  }

  size_t Read(void* buffer, size_t count) override {
    const size_t got = std::fread(buffer, 1, count, file_);
    if (got < count && std::ferror(file_)) throw InOutError::FromErrno(errno);
    return got;
  }

  void Write(const void* buffer, size_t count) override {
    if (std::fwrite(buffer, 1, count, file_) != count) throw InOutError::FromErrno(errno);
  }

  void Seek(uint64_t position) override {
    if (::fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) throw InOutError::FromErrno(errno);
  }

  uint64_t Size() override {
    struct stat st {};
    if (::fstat(::fileno(file_), &st) != 0) throw InOutError::FromErrno(errno);
    return static_cast<uint64_t>(st.st_size);
  }

  void Flush() override {
    if (!FlushFile(file_)) throw InOutError::FromErrno(errno);
  }

  void Close() override {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) throw InOutError::FromErrno(errno);
  }

 private:
  std::FILE* file_;
};

std::unique_ptr<OpenFile> OpenStream(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (!file) throw InOutError::FromErrno(errno);
  return std::make_unique<DiskFile>(file);
}

}  // namespace

void CopyFileFlushed(const std::string& from, const std::string& to) {
  auto in = OpenStream(from, "rb");
  auto out = OpenStream(to, "wb");
  try {
    std::vector<char> buffer(kStreamBuffer);
    for (size_t got; (got = in->Read(buffer.data(), buffer.size())) > 0;) out->Write(buffer.data(), got);
    out->Flush();
    out->Close();
  } catch (const Error&) {
    out.reset();
    std::error_code ec;
    fs::remove(to, ec);
    throw;
  }
  std::error_code ec;
  const auto time = fs::last_write_time(from, ec);
  if (!ec) fs::last_write_time(to, time, ec);
}

std::unique_ptr<OpenFile> DiskFileOps::OpenRead(const std::string& path) { return OpenStream(path, "rb"); }

std::unique_ptr<OpenFile> DiskFileOps::Create(const std::string& path) { return OpenStream(path, "wb"); }

bool DiskFileOps::Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  try {
    CopyFileFlushed(from, to);
  } catch (const Error&) {
    return false;
  }
  std::error_code ec;
  fs::remove(from, ec);
  return true;
}

bool DiskFileOps::Remove(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}

bool DiskFileOps::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool DiskFileOps::CreateFolder(const std::string& path) {
  std::error_code ec;
  return fs::create_directory(path, ec);
}

bool DiskFileOps::RemoveFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec) && fs::remove(path, ec);
}

bool DiskFileOps::FlushFolder(const std::string& path) { return rav::FlushFolder(path); }

}  // namespace rav

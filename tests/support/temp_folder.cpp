/*
 * Creates uniquely named scratch folders and removes them, with everything inside, when the object
 * is destroyed. It also reads and writes whole files as raw bytes.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace rav::test {

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::filesystem::path& base) {
  // Making the folder fails when the name is taken, so a name another test
  // holds is never shared.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int tries = 0; tries < 100; ++tries) {
    // Up to twelve decimal digits of the random number name each candidate. create_directory
    // returns false for a name that exists, so the loop tries another.
    const std::filesystem::path candidate = base / ("ravtest-" + std::to_string(random() % 1000000000000ull));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  // After 100 taken names the constructor throws, so no object exists without its folder.
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Owner rights are added back first, so a folder left without them can still be emptied. The
  // error_code overloads keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives an empty stream, so the result is an empty string rather
  // than an error.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check lets a failed final flush show in the stream state.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace rav::test

#pragma once
// The fixed table of size types: the folder's extension fixes the chunk size
// of every data file of the database.
#include <array>
#include <cstdint>
#include <string_view>

namespace rav {

struct TSizeType {
  int32_t factor;
  std::string_view extension;
  int32_t chunkSize;
};

inline constexpr int kSizeTypeCount = 5;
inline constexpr std::array<TSizeType, kSizeTypeCount> kSizeTypes{{
    {1, ".tav", 16},
    {3, ".tvg", 48},
    {4, ".tvh", 64},
    {6, ".tvj", 96},
    {9, ".tvm", 144},
}};

// The size type that Folder's extension names, or -1 when it names none.
// The extension runs from the last dot of the last path component and is
// compared after folding ASCII letter case.
int SizeTypeOfFolder(std::string_view folder);

}  // namespace rav

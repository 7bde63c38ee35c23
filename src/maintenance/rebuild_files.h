#pragma once
// Names and sizes that the record-type rebuild and the previous version
// share: the three files of a record type, their temporary names, the
// previous-version folder, and the shape of the files a rebuild writes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "definitions/db_defs.h"
#include "platform/file_system.h"

namespace rav {

// Data, index and space file, in this order everywhere.
inline constexpr std::array<const char*, 3> kFinalExtensions{".dat", ".ind", ".spc"};
inline constexpr std::array<const char*, 3> kTempExtensions{".da$", ".in$", ".sp$"};

inline constexpr const char* kPrevFolderName = "rvk$bk";
inline constexpr const char* kFlagFileName = "flag";

inline constexpr uint16_t kNoRecord = 0xFFFF;
inline constexpr int32_t kMaxFieldArea = 32000;
inline constexpr int32_t kRecordHeaderSize = 6;
inline constexpr int32_t kDataBlock = 8064;
inline constexpr int32_t kIndexGranularity = 128;
inline constexpr int kSpaceEntries = 64;
inline constexpr int32_t kMaxChunks = 65535;
inline constexpr int32_t kMaxRins = 32767;
// The longest field area with its header padded to whole chunks of the
// largest size, less the header.
inline constexpr size_t kRecBufferSize = 32106;

// The previous-version folder of a database folder, as named on the disk
// whatever its letter case. Throws InOutError naming it when something
// other than a folder (a link to one elsewhere) stands under that name:
// nothing of the database is ever moved into it or deleted from it.
std::string PrevFolderOf(FileSystem& files, const std::string& dbFolder);
// The names of the record types in definition order, up to the first empty one.
std::vector<std::string> RecordTypeNames(const TDBDef& defs);

}  // namespace rav

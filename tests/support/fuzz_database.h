#pragma once
// The small database that the check's fuzzing starts from, and the seeded
// damage done to copies of it: any byte of an index, data or space file may
// be anything, a file may be cut, grown or gone. The tests use it, and so
// does the benchmark that compares the check's reports of two builds.
#include <filesystem>
#include <random>

#include "support/database_builder.h"

namespace rav::test {

// Two record types with texts, dates, choices, long texts, nested groups,
// repeated links, lost copies and a free extent.
DatabaseBuilder FuzzSeed();

// Damages one file of Folder (a copy of the seed) as Random chooses.
void MutateFuzzDatabase(const std::filesystem::path& folder, std::mt19937& random);

// A copy of the database Original in an emptied folder Parent.
std::filesystem::path FreshCopy(const std::filesystem::path& original, const std::filesystem::path& parent);

// A fresh copy of Original in Parent with the damage that the number Seed
// chooses (one to three mutations); the same number gives the same damage.
std::filesystem::path MutatedCopy(const std::filesystem::path& original, const std::filesystem::path& parent,
                                  unsigned seed);

}  // namespace rav::test

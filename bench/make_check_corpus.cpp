// Writes the databases on which two builds' check reports are compared:
// the fuzz seed and its damaged copies, one folder each (NNN/fuzz.tav), as
// the fuzz test makes them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "support/fuzz_database.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: make-check-corpus FOLDER [COUNT]\n";
    return 64;
  }
  namespace fs = std::filesystem;
  const fs::path parent = argv[1];
  const unsigned count = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 120;
  const fs::path original = rav::test::FuzzSeed().Write(parent / "000");
  for (unsigned seed = 1; seed <= count; ++seed) {
    char name[16];
    std::snprintf(name, sizeof name, "%03u", seed);
    rav::test::MutatedCopy(original, parent / name, seed);
  }
  return 0;
}

#pragma once
// A small family history, the same in every sample database, so that the
// samples differ only in what is wrong with them.
#include "support/database_builder.h"

namespace rav::samples {

// control.ged with the record types Person, Family and Source.
test::GedText FamilyGed();

// Sound records for each record type, by RIN.
test::Record Person(int rin);
test::Record Family(int rin);
test::Record Source(int rin);

inline constexpr int kPeople = 24;
inline constexpr int kFamilies = 8;
inline constexpr int kSources = 5;

// Every record of the family, sound and packed.
void AddFamily(test::DatabaseBuilder& db);

}  // namespace rav::samples

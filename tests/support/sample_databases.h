#pragma once
// Small sound databases that several tests start from.
#include <string>

#include "support/database_builder.h"

namespace rav::test {

// Person (Ann, Bob) and Place (Leeds), each with one text field.
DatabaseBuilder PeopleAndPlaces(const std::string& folder);

}  // namespace rav::test

#pragma once
// A record type with a field of every kind, for the tests of the check.
#include "support/ged_text.h"

namespace rav::test {

// Person: Name text (0), Born date (1), Sex choice (2), Notes longtext (3),
// Lived group Residence (4: Town text, From date), Parent link (5).
inline GedText PersonGed() {
  return GedText()
      .Record("Person", {{"Name", "text"},
                         {"Born", "date"},
                         {"Sex", "Sex"},
                         {"Notes", "longtext"},
                         {"Lived", "Residence"},
                         {"Parent", "Person"}})
      .Group("Residence", {{"Town", "text"}, {"From", "date"}})
      .Choice("Sex", {"Male", "Female"});
}

}  // namespace rav::test

/*
 * Builds the sound two-type fixture: the control text names Person and Place, then each type gets
 * its records, and the builder is returned.
 */
#include "support/sample_databases.h"

namespace rav::test {

DatabaseBuilder PeopleAndPlaces(const std::string& folder) {
  DatabaseBuilder db(folder);
  db.Ged(GedText().Record("Person", {{"Name", "text"}}).Record("Place", {{"Name", "text"}}));
  db.Type("Person").Add(Record(1).Text(0, "Ann")).Add(Record(2).Text(0, "Bob"));
  db.Type("Place").Add(Record(1).Text(0, "Leeds"));
  return db;
}

}  // namespace rav::test

#pragma once
// The text of a control.ged, either written out by hand or stated in a few
// calls:
//
//   GedText().Record("Person", {{"Name", "text"}, {"Born", "date"}, {"Sex", "Sex"}})
//            .Choice("Sex", {"Male", "Female"})
//            .Group("Place", {{"Town", "text"}})
//            .Text()      // "0 @Person@ RECORD\r\n1 @Name@ FIELD text\r\n ... 0 EOF\r\n"
#include <string>
#include <string_view>
#include <vector>

namespace rav::test {

// Turns every line feed not already behind a carriage return into CR LF, so
// that a raw string literal reads as the file the main application writes.
std::string CrLf(std::string_view text);

struct FieldDef {
  std::string name;
  std::string type;  // "text", "longtext", "date" or a definition's name
};

class GedText {
 public:
  // A record type; with Picture a "1 PICTURE" line follows its fields.
  GedText& Record(const std::string& name, const std::vector<FieldDef>& fields, bool picture = false);
  GedText& Group(const std::string& name, const std::vector<FieldDef>& fields);
  GedText& Choice(const std::string& name, const std::vector<std::string>& words);
  // Any line, as given (without its line end).
  GedText& Line(const std::string& line);
  // Leave out the closing "0 EOF" line.
  GedText& NoEof();

  // The file: lines ending in CR LF, closed by "0 EOF" unless NoEof.
  std::string Text() const;

 private:
  void AddFields(const std::vector<FieldDef>& fields);

  std::vector<std::string> lines_;
  bool eof_ = true;
};

}  // namespace rav::test

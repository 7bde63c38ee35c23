/*
 * Builds control.ged text as a list of lines, each definition adding a level-0 line and level-1
 * lines under it; Text joins them with CR LF and appends the EOF line.
 */
#include "support/ged_text.h"

namespace rav::test {

std::string CrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone LF gains a CR before it while CR LF stays as is, so "a\r\nb\nc" becomes
    // "a\r\nb\r\nc"; a lone CR is left alone.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void GedText::AddFields(const std::vector<FieldDef>& fields) {
  for (const FieldDef& f : fields) lines_.push_back("1 @" + f.name + "@ FIELD " + f.type);
}

GedText& GedText::Record(const std::string& name, const std::vector<FieldDef>& fields, bool picture) {
  lines_.push_back("0 @" + name + "@ RECORD");
  AddFields(fields);
  if (picture) lines_.push_back("1 PICTURE");
  return *this;
}

GedText& GedText::Group(const std::string& name, const std::vector<FieldDef>& fields) {
  lines_.push_back("0 @" + name + "@ GROUP");
  AddFields(fields);
  return *this;
}

GedText& GedText::Choice(const std::string& name, const std::vector<std::string>& words) {
  lines_.push_back("0 @" + name + "@ CHOICE");
  for (const std::string& w : words) lines_.push_back("1 WORD " + w);
  return *this;
}

GedText& GedText::Line(const std::string& line) {
  lines_.push_back(line);
  return *this;
}

GedText& GedText::NoEof() {
  eof_ = false;
  return *this;
}

std::string GedText::Text() const {
  std::string out;
  // Lines passed to Line go out unchecked, so one that ends in its own CR LF gets a second.
  for (const std::string& line : lines_) out += line + "\r\n";
  if (eof_) out += "0 EOF\r\n";
  return out;
}

}  // namespace rav::test

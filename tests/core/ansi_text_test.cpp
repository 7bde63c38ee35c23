#include "platform/ansi_text.h"

#include <gtest/gtest.h>

namespace rav {
namespace {

TEST(AnsiText, DecodesWindows1252) {
  struct Case {
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"Smith", "Smith"},
      {"\x80", "\xE2\x82\xAC"},                    // euro sign
      {"\x93Q\x94", "\xE2\x80\x9CQ\xE2\x80\x9D"},  // curly quotes
      {"\xE9", "\xC3\xA9"},                        // e acute, as in Latin-1
      {"\x81\x9D", "\xC2\x81\xC2\x9D"},            // undefined bytes keep their number
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8FromAnsi(c.bytes), c.utf8);
}

}  // namespace
}  // namespace rav

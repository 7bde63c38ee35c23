// Paths as Windows writes them: either separator is taken, built paths use
// the backslash, and a drive's root or a share keeps its separator.
#include <gtest/gtest.h>

#include <string>

#include "platform/path.h"

namespace rav {
namespace {

struct PathCase {
  std::string path;
  std::string last;
  std::string parent;
  std::string trimmed;
};

TEST(WindowsPaths, SplitAtEitherSeparatorAndKeepTheRoot) {
  const PathCase cases[] = {
      {"C:\\data\\oak.tav", "oak.tav", "C:\\data", "C:\\data\\oak.tav"},
      {"C:/data/oak.tav\\", "oak.tav", "C:/data", "C:/data/oak.tav"},
      {"C:\\oak.tav", "oak.tav", "C:\\", "C:\\oak.tav"},
      {"C:\\", "", "C:\\", "C:\\"},
      {"\\\\server\\share\\oak.tav", "oak.tav", "\\\\server\\share\\", "\\\\server\\share\\oak.tav"},
      {"\\\\server\\share\\", "", "\\\\server\\share\\", "\\\\server\\share\\"},
      {"oak.tav", "oak.tav", "", "oak.tav"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LastComponent(c.path), c.last);
    EXPECT_EQ(ParentFolder(c.path), c.parent);
    EXPECT_EQ(WithoutTrailingSeparators(c.path), c.trimmed);
  }
}

TEST(WindowsPaths, JoinWithTheBackslash) {
  EXPECT_EQ(JoinPath("", "a"), "a");
  EXPECT_EQ(JoinPath("C:\\x", "a"), "C:\\x\\a");
  EXPECT_EQ(JoinPath("C:\\x\\", "a"), "C:\\x\\a");
  EXPECT_EQ(JoinPath("C:/x/", "a"), "C:/x/a");
}

}  // namespace
}  // namespace rav

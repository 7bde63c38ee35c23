#pragma once
// How the archive-name patterns spell a database folder's name. The patterns
// run in UTF mode with Unicode properties, so \w is a letter or digit of any
// script or the underscore. Between such characters a name may hold the
// blank and the punctuation that the name dialog lets through; a run of
// those counts as part of the name only when a size-type extension follows
// within the name, so that "oak.tav copy (2)" still names oak.tav and the
// parenthesised date part is never taken into the name.
#include <string>

namespace rav {

// The blank and the punctuation of a name, as the body of a character class.
inline constexpr const char* kNamePunctuation = R"(\x20!#$%&'()\-@\[\]^`)";

// A run of punctuation inside a name: only where a size-type extension
// follows (letter case ignored).
inline std::string NameJoinRun() {
  return std::string("[") + kNamePunctuation + "]+(?=[\\w." + kNamePunctuation +
         "]*?\\.[tT](?:[aA][vV]|[vV][gGhHjJmM])(?!\\w))";
}

// A name ending in the first size-type extension, shortest first: "oak.tav",
// "Ash New.tvg", "Müller.tav", "oak (2).tav".
inline std::string DatabaseNameUpToExtension() {
  return std::string("\\w[\\w.") + kNamePunctuation + "]*?\\.t(?:av|v[ghjm])";
}

}  // namespace rav

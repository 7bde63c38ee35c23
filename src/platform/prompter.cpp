/*
 * Gives each notice kind a lowercase name for text output.
 */
#include "platform/prompter.h"

namespace rav {

const char* NoticeKindName(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::Information: return "information";
    case NoticeKind::Warning: return "warning";
    case NoticeKind::Error: return "error";
    case NoticeKind::Confirmation: return "confirmation";
  }
  // Reached only for a value outside the enum, which then reads as information.
  return "information";
}

}  // namespace rav

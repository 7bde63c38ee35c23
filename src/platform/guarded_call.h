#pragma once
// Event handlers run user-level operations whose failures are exceptions
// carrying the system's message. A handler runs its body through
// GuardedCall, so such a failure is told as an error box and the program
// goes on, its windows usable.
#include <exception>
#include <utility>

#include "platform/prompter.h"

namespace rav {

template <class Body>
void GuardedCall(Prompter& prompter, Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& error) {
    prompter.Notify(Notice{NoticeKind::Error, error.what(), 0});
  }
}

}  // namespace rav

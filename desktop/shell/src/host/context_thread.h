#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "support/result.h"

namespace corvane {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "generated context creation";

// Runs `work` on a thread named "generated context creation" with an 8 MiB stack and waits for it.
// Thread creation failure gives the operating system's error text.
Result<void> run_on_context_thread(const std::function<void()>& work,
                                   std::size_t stack_size = kContextThreadStack);

}  // namespace corvane

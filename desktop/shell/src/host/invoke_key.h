#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "support/result.h"

namespace corvane {

// Fills the buffer from a random source, or reports the operating system error.
using RandomSource = std::function<Result<void>(std::span<std::uint8_t>)>;

// The operating system's random source (getrandom(2)).
Result<void> os_random_bytes(std::span<std::uint8_t> out);

// 16 random bytes, Z85-encoded: the 20-character per-run invoke key.
Result<std::string> draw_invoke_key(const RandomSource& random = os_random_bytes);

}  // namespace corvane

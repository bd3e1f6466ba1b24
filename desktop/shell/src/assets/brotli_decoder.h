#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "assets/asset_table.h"
#include "support/result.h"

namespace corvane {

// Far above the size of any embedded web file; a stream that would grow past it is refused
// rather than allowed to exhaust memory.
inline constexpr std::size_t kMaxDecompressedAssetSize = 64 * 1024 * 1024;

// Decodes one complete Brotli stream. Truncated, corrupt or over-long input, and bytes trailing
// the end of the stream, are errors.
Result<Bytes> brotli_decompress(std::span<const std::uint8_t> compressed,
                                std::size_t max_output = kMaxDecompressedAssetSize);

}  // namespace corvane

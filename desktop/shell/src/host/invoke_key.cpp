/*
 * Produces the per-run invoke key. os_random_bytes fills a buffer from getrandom(2).
 * draw_invoke_key draws 16 bytes from any RandomSource and returns their Z85 text, which is 20
 * characters because every 4 bytes become 5.
 */
#include "host/invoke_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "support/z85.h"

namespace corvane {

Result<void> os_random_bytes(std::span<std::uint8_t> out) {
    std::size_t filled = 0;
    while (filled < out.size()) {
        // getrandom can return fewer bytes than asked, so the loop resumes at `filled` until the
        // span is full.
        ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int code = errno;
            return Err(std::string(std::strerror(code)) + " (os error " + std::to_string(code) +
                       ")");
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

Result<std::string> draw_invoke_key(const RandomSource& random) {
    std::array<std::uint8_t, 16> bytes{};
    if (auto drawn = random(bytes); !drawn)
        return Err(drawn.error());
    auto key = z85_encode(bytes);
    bytes.fill(0);
    return *key;
}

}  // namespace corvane

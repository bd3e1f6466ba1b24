#pragma once

#include <cstdint>
#include <span>

namespace corvane {

// Raw window icon: 4 bytes a pixel (red, green, blue, alpha; not premultiplied), rows top down.
struct IconPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;
};

namespace generated {
IconPixels default_window_icon();
}

}  // namespace corvane

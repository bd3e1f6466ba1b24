#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::demo_origin {

struct TestPage {
    std::string contents;
    std::string content_type;
};

// Reads the file that `encoded_path` (the part after "/test/", still percent-encoded) names inside
// `root`. Nothing outside `root` is ever served: dot segments, escaped separators that would
// climb, and symbolic links leading out of it all give nullopt, as do missing files.
std::optional<TestPage> read_test_page(const std::string& root, std::string_view encoded_path);

}  // namespace corvane::demo_origin

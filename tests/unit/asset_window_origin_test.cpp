#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/window_origin.h"

namespace corvane {
namespace {

struct OriginCase {
    std::string start_url;
    std::string origin;
};

TEST(WindowOrigin, FromStartUrl) {
    const std::vector<OriginCase> cases = {
        {"shell://localhost", "shell://localhost"},
        {"shell://localhost/index.html?x=1#top", "shell://localhost"},
        {"shell://localhost:", "shell://localhost"},
        {"SHELL://localhost", "shell://localhost"},
        {"custom://Host.Name:0/", "custom://Host.Name:0"},
        {"https://App.Example.com:443/path", "https://app.example.com"},
        {"https://app.example:8443", "https://app.example:8443"},
        {"http://user:pass@h.example:080/", "http://h.example"},
        {"http://[::1]:3000/", "http://[::1]:3000"},
        {"data:text/html,<p>hi</p>", "null"},
        {"data://x/y", "null"},
        {"about:blank", "null"},
        {"file:///tmp/x", "null"},
        {"https://h.example:99999", "null"},
        {"https://h.example:12a", "null"},
        {"https://[::1", "null"},
        {"relative/path", "null"},
        {"1ab://x", "null"},
        {"", "null"},
    };
    for (const OriginCase& c : cases)
        EXPECT_EQ(window_origin_for(c.start_url), c.origin) << c.start_url;
}

}  // namespace
}  // namespace corvane

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/call.h"

namespace corvane {

// What makes a page local. The shell's values are its defaults: the local origin
// shell://localhost, which is also the start URL, and the two schemes the host serves itself.
struct PageRules {
    std::string local_scheme = "shell";
    std::string local_host = "localhost";
    std::string start_scheme = "shell";
    std::string start_host = "localhost";
    std::optional<std::uint16_t> start_port;
    std::vector<std::string> host_schemes = {"shell", "ipc"};
};

// Local when the page has the local origin's scheme and host, or the start URL's scheme, host and
// port, or a scheme the host serves; remote otherwise, including every URL that does not parse.
CallOrigin classify_page(std::string_view page_url, const PageRules& rules);

}  // namespace corvane

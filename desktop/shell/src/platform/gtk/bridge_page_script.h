#pragma once

#include <string>
#include <string_view>

namespace corvane::gtk {

// The script-message channel the page-side bridge posts its calls to.
inline constexpr const char* kBridgeMessageHandler = "cvnBridge";

// The page-side bridge, installed at document start in the top frame of every page. It holds the
// invoke key in a closure, so no member, source text or enumeration reveals it.
std::string make_bridge_page_script(std::string_view invoke_key);

}  // namespace corvane::gtk

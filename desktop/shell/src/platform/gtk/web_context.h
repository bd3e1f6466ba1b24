#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/gobject_ptr.h"
#include "support/result.h"

namespace corvane::gtk {

struct WebContextOptions {
    std::string identifier;      // names the data and cache folders
    std::string trust_host;      // host whose certificate is pinned below, if any
    std::string trust_cert_pem;  // empty in release builds
};

// The one web context of the application: persistent cookies (SQLite) and web storage under the
// XDG data and cache folders, the host's own schemes marked secure and CORS-enabled.
Result<GObjectPtr<WebKitWebContext>> create_web_context(const WebContextOptions& options);

inline constexpr const char* kAssetScheme = "shell";
inline constexpr const char* kBridgeScheme = "ipc";

}  // namespace corvane::gtk

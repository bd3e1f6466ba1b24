#include "runtime_callback_check.h"

#include <glib.h>

#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/gtk/gobject_ptr.h"

namespace corvane::demo_origin {
namespace {

using UriPtr = gtk::OwnedPtr<GUri, g_uri_unref>;

// The value may hold any bytes a client sent; invalid UTF-8 is replaced rather than thrown on.
std::string to_json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

JsonAnswer refuse(const std::string& error) {
    return {400, to_json_text({{"ok", false}, {"error", error}})};
}

}  // namespace

JsonAnswer check_runtime_callback(const char* callback_url) {
    if (callback_url == nullptr || *callback_url == '\0') {
        return refuse("Missing callbackUrl parameter");
    }
    const std::string_view text = callback_url;
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f) {
            return refuse("callbackUrl contains spaces or control characters");
        }
    }
    // Strict parsing: a relative reference or a broken percent-escape is not a URL.
    UriPtr uri(g_uri_parse(callback_url, G_URI_FLAGS_NONE, nullptr));
    if (!uri) {
        return refuse("callbackUrl is not an absolute URL");
    }
    const std::string scheme = g_uri_get_scheme(uri.get());
    if (scheme != "corva" && scheme != "https") {
        return refuse("callbackUrl scheme \"" + scheme + "\" is not allowed");
    }
    const char* host = g_uri_get_host(uri.get());
    if (scheme == "https" && (host == nullptr || *host == '\0')) {
        return refuse("callbackUrl has no host");
    }
    return {200, to_json_text({{"ok", true}, {"callbackUrl", callback_url}, {"scheme", scheme}})};
}

}  // namespace corvane::demo_origin

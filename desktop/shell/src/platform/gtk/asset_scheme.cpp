/*
 * Answers requests on the shell scheme with the embedded web files. register_asset_scheme gives
 * WebKit a heap state holding the asset table and the origin lookup. For each request,
 * answer_asset_request passes the URI and the requesting web view's origin to
 * build_asset_response, then turns its status, headers and body into a WebKit response.
 */
#include "platform/gtk/asset_scheme.h"

#include <libsoup/soup.h>

#include "assets/asset_response.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/web_context.h"

namespace corvane::gtk {
namespace {

struct AssetSchemeState {
    const AssetTable& table;
    WindowOriginLookup origins;
};

// Only 200 has its own phrase; every other status is labelled Internal Server Error.
const char* reason_phrase(int status) {
    return status == 200 ? "OK" : "Internal Server Error";
}

void answer_asset_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* state = static_cast<AssetSchemeState*>(data);
    WebKitWebView* web_view = webkit_uri_scheme_request_get_web_view(request);
    AssetResponse response = build_asset_response(
        state->table, webkit_uri_scheme_request_get_uri(request), state->origins(web_view));

    // The body moves to the heap so the GBytes can use its memory directly; the free function
    // deletes it once the last GBytes reference is gone.
    auto* body = new Bytes(std::move(response.body));
    OwnedPtr<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owned) { delete static_cast<Bytes*>(owned); },
        body));
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> reply(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status),
                                          reason_phrase(response.status));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        // Header names are compared without regard to case, and the Content-Type value is also set
        // as the response's content type.
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(reply.get(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetTable& table,
                           WindowOriginLookup origins) {
    auto* state = new AssetSchemeState{table, std::move(origins)};
    webkit_web_context_register_uri_scheme(
        context, kAssetScheme, answer_asset_request, state,
        [](gpointer owned) { delete static_cast<AssetSchemeState*>(owned); });
}

}  // namespace corvane::gtk

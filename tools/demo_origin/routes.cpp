/*
 * Answers the demo origin's HTTP requests through libsoup. install_routes hands one RouteContext
 * to both a catch-all handler and a "request-read" signal callback. The signal callback logs each
 * request and sets the no-store and nosniff headers. The handler then chooses by path: the
 * workspace page, the supplier page, the runtime-callback JSON check, or a file under the test
 * pages directory, with 404 for anything else. Both callbacks turn any exception into a 500 for
 * that request alone.
 */
#include "routes.h"

#include <string_view>

#include "pages.h"
#include "query.h"
#include "runtime_callback_check.h"
#include "test_pages.h"

namespace corvane::demo_origin {
namespace {

// The shell's local origin, whose client script asks this API to validate callback addresses.
constexpr const char* kShellOrigin = "shell://localhost";
// The trailing slash means the substring after the prefix is the path relative to the test pages
// root, while "/test" alone falls through to 404.
constexpr std::string_view kTestPrefix = "/test/";

// SOUP_MEMORY_COPY makes libsoup copy the body, so `body` may view a temporary string, such as the
// result of workspace_page, that dies right after this call.
void respond(SoupServerMessage* message, unsigned status, const char* content_type,
             std::string_view body) {
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, content_type, SOUP_MEMORY_COPY, body.data(),
                                     body.size());
}

void respond_text(SoupServerMessage* message, unsigned status, std::string_view text) {
    respond(message, status, "text/plain; charset=utf-8", text);
}

// The logged target is the path plus "?query" from the parsed URI; for example
// "/api/runtime-callback" with query "callbackUrl=x" is logged as
// "/api/runtime-callback?callbackUrl=x". A missing method is logged as empty and a missing Origin
// header reaches record as null.
void record_and_mark(const RouteContext& context, SoupServerMessage* message) {
    GUri* uri = soup_server_message_get_uri(message);
    const char* method = soup_server_message_get_method(message);
    std::string target = uri ? g_uri_get_path(uri) : "";
    if (const char* query = uri ? g_uri_get_query(uri) : nullptr) {
        target.append("?").append(query);
    }
    SoupMessageHeaders* request_headers = soup_server_message_get_request_headers(message);
    context.log->record(method ? method : "", target,
                        soup_message_headers_get_one(request_headers, "Origin"));

    SoupMessageHeaders* response_headers = soup_server_message_get_response_headers(message);
    soup_message_headers_replace(response_headers, "Cache-Control", "no-store");
    soup_message_headers_replace(response_headers, "X-Content-Type-Options", "nosniff");
}

// Only GET and HEAD are served. Page builders get the raw, still percent-encoded query, and only
// the runtime-callback route picks one parameter out of it.
void dispatch(const RouteContext& context, SoupServerMessage* message, std::string_view path) {
    const char* query = g_uri_get_query(soup_server_message_get_uri(message));
    const std::string_view raw_query = query ? query : "";
    const std::string_view method = soup_server_message_get_method(message);
    SoupMessageHeaders* response_headers = soup_server_message_get_response_headers(message);

    if (method != "GET" && method != "HEAD") {
        soup_message_headers_replace(response_headers, "Allow", "GET, HEAD");
        respond_text(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "Method not allowed\n");
        return;
    }
    if (path == "/") {
        respond(message, SOUP_STATUS_OK, "text/html; charset=utf-8", workspace_page(raw_query));
        return;
    }
    if (path == "/supplier.html") {
        respond(message, SOUP_STATUS_OK, "text/html; charset=utf-8", supplier_page(raw_query));
        return;
    }
    if (path == "/api/runtime-callback") {
        // The CORS header names only the shell origin, so a browser lets only that origin's script
        // read the JSON answer.
        soup_message_headers_replace(response_headers, "Access-Control-Allow-Origin", kShellOrigin);
        // When no callbackUrl value is found the check receives null and answers 400 "Missing
        // callbackUrl parameter".
        const auto callback_url = first_query_value(raw_query, "callbackUrl");
        const JsonAnswer answer =
            check_runtime_callback(callback_url ? callback_url->c_str() : nullptr);
        respond(message, answer.status, "application/json", answer.body);
        return;
    }
    // An empty test_pages_dir disables the prefix. A page that read_test_page refuses, for example
    // "/test/%2e%2e/x", falls through to the plain 404 rather than a distinct error.
    if (path.starts_with(kTestPrefix) && !context.test_pages_dir.empty()) {
        if (auto page = read_test_page(context.test_pages_dir, path.substr(kTestPrefix.size()))) {
            respond(message, SOUP_STATUS_OK, page->content_type.c_str(), page->contents);
            return;
        }
    }
    respond_text(message, SOUP_STATUS_NOT_FOUND, "Not found\n");
}

// Runs for every request libsoup has read, including those it refuses itself (a malformed path
// gets its 400 before any handler), so each one is logged and carries the common headers.
void on_request_read(SoupServer*, SoupServerMessage* message, gpointer data) {
    try {
        // The log write and the target string can throw; without this catch the exception would
        // unwind through libsoup's signal emission.
        record_and_mark(*static_cast<const RouteContext*>(data), message);
    } catch (...) {
        soup_server_message_set_status(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, nullptr);
    }
}

void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                gpointer data) {
    // Nothing may unwind into libsoup; a failure here costs this one request only.
    try {
        dispatch(*static_cast<const RouteContext*>(data), message, path ? path : "");
    } catch (...) {
        soup_server_message_set_status(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, nullptr);
    }
}

}  // namespace

void install_routes(SoupServer* server, RouteContext* context) {
    // A null path registers the handler for every path, and the signal gets the same context
    // pointer, so the context must stay alive as long as either can fire.
    soup_server_add_handler(server, nullptr, on_request, context, nullptr);
    g_signal_connect(server, "request-read", G_CALLBACK(on_request_read), context);
}

}  // namespace corvane::demo_origin

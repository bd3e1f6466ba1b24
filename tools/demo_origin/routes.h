#pragma once

#include <libsoup/soup.h>

#include <string>

#include "request_log.h"

namespace corvane::demo_origin {

struct RouteContext {
    RequestLog* log;
    std::string test_pages_dir;  // empty: "/test/" answers 404
};

// Logs every request of `server` and answers it through one dispatcher (404 for unknown paths).
// `context` must outlive the server.
void install_routes(SoupServer* server, RouteContext* context);

}  // namespace corvane::demo_origin

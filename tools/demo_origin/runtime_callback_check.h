#pragma once

#include <string>

namespace corvane::demo_origin {

struct JsonAnswer {
    unsigned status;
    std::string body;
};

// The server side of the client's runtime-callback validation: a callback address is accepted
// when it is an absolute URL of the app's own scheme "corva" or of "https". `callback_url` is the
// decoded query value, or null when the parameter is missing.
JsonAnswer check_runtime_callback(const char* callback_url);

}  // namespace corvane::demo_origin

#pragma once

#include <glib.h>

#include <string>

namespace corvane::gtk {

// The message of a GError, or a fallback when there is none.
inline std::string gerror_text(const GError* error, const char* fallback = "unknown error") {
    return error && error->message ? std::string(error->message) : std::string(fallback);
}

}  // namespace corvane::gtk

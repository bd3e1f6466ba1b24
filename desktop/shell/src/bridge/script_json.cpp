#include "bridge/script_json.h"

namespace corvane {

std::string script_safe_json(const Json& value) {
    const std::string text = value.dump(-1, ' ', true, Json::error_handler_t::replace);
    std::string safe;
    safe.reserve(text.size());
    // Outside strings JSON has no "<", so escaping it everywhere only touches string contents.
    for (const char c : text) {
        if (c == '<')
            safe += "\\u003c";
        else
            safe += c;
    }
    return safe;
}

}  // namespace corvane

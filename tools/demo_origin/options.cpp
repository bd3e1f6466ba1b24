/*
 * Turns the demo origin's argument list into an Options value or an error message. Flags are read
 * left to right; two are switches and the rest take the next argument as their value, with numbers
 * range-checked by a small decimal parser. A repeated option overwrites the earlier value. After
 * the loop the certificate and key files must both have been given.
 */
#include "options.h"

#include <charconv>
#include <limits>

namespace corvane::demo_origin {
namespace {

// std::from_chars takes no sign, spaces or prefix, so "+80", " 80" and "0x50" all fail; a negative
// value fails for unsigned types.
template <class Int>
std::optional<Int> parse_decimal(const std::string& text, Int min, Int max) {
    Int value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // stop != end rejects trailing text such as "80x"; out-of-range text yields an error from
    // from_chars before min and max are even compared.
    if (text.empty() || error != std::errc{} || stop != end || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

Result<Options> parse_options(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--stdin-lifeline") {
            options.stdin_lifeline = true;
            continue;
        }
        if (name == "--log-times") {
            options.log_times = true;
            continue;
        }
        // Anything not matched here is an error, including a stray positional argument.
        if (name != "--port" && name != "--cert" && name != "--key" && name != "--log" &&
            name != "--test-pages" && name != "--parent-pid") {
            return Err("unknown option " + name);
        }
        // An empty next argument is refused, so "--log ''" cannot silently disable logging.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            return Err(name + " needs a value");
        }
        // The next argument is consumed whatever it looks like, so "--log --port" sets the log
        // file to "--port".
        const std::string& value = args[++i];
        if (name == "--port") {
            auto port = parse_decimal<unsigned>(value, 0, 65535);
            if (!port)
                return Err("--port must be a number from 0 to 65535");
            options.port = *port;
        } else if (name == "--parent-pid") {
            // The lower bound of 1 rejects 0 and negative ids.
            auto pid = parse_decimal<pid_t>(value, 1, std::numeric_limits<pid_t>::max());
            if (!pid)
                return Err("--parent-pid must be a process id");
            options.parent_pid = *pid;
        } else if (name == "--cert") {
            options.cert_file = value;
        } else if (name == "--key") {
            options.key_file = value;
        } else if (name == "--log") {
            options.log_file = value;
        } else {
            options.test_pages_dir = value;
        }
    }
    // Checked after the loop so the two may appear in any order.
    if (options.cert_file.empty() || options.key_file.empty()) {
        return Err(std::string("--cert and --key are required"));
    }
    return options;
}

}  // namespace corvane::demo_origin

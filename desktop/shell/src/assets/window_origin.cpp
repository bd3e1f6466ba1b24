/*
 * Turns a start URL into an origin string by parsing the scheme, authority, host and port by hand.
 * It returns "null" at the first part it cannot read.
 */
#include "assets/window_origin.h"

#include <algorithm>
#include <cctype>

namespace corvane {
namespace {

constexpr std::string_view kOpaque = "null";

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws")
        return "80";
    if (scheme == "https" || scheme == "wss")
        return "443";
    if (scheme == "ftp")
        return "21";
    return {};
}

}  // namespace

std::string window_origin_for(std::string_view start_url) {
    std::size_t colon = start_url.find(':');
    // The scheme runs to the first colon and must start with a letter, so "/index.html" or ":x"
    // gives "null".
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(start_url[0]))
        return std::string(kOpaque);
    std::string_view scheme_text = start_url.substr(0, colon);
    if (!std::all_of(scheme_text.begin(), scheme_text.end(), [](char c) {
            return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
        }))
        return std::string(kOpaque);
    std::string scheme = lower(scheme_text);
    if (scheme == "data")
        return std::string(kOpaque);

    std::string_view rest = start_url.substr(colon + 1);
    if (!rest.starts_with("//"))
        return std::string(kOpaque);
    rest.remove_prefix(2);
    // The authority ends at the first '/', '?' or '#', or runs to the end. Anything up to the last
    // '@' is dropped as user info.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host = authority;
    std::string_view port;
    std::size_t port_colon = authority.rfind(':');
    // A bracketed IPv6 host keeps its brackets, and only a colon may follow the closing bracket.
    // Otherwise the last colon splits host from port. "host:" leaves an empty port, so no port is
    // written.
    if (authority.starts_with('[')) {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::string(kOpaque);
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(':'))
                return std::string(kOpaque);
            port = after.substr(1);
        }
    } else if (port_colon != std::string_view::npos) {
        host = authority.substr(0, port_colon);
        port = authority.substr(port_colon + 1);
    }
    if (host.empty())
        return std::string(kOpaque);

    std::string port_text;
    if (!port.empty()) {
        if (!std::all_of(port.begin(), port.end(), is_digit))
            return std::string(kOpaque);
        std::size_t first = port.find_first_not_of('0');
        port_text = first == std::string_view::npos ? "0" : std::string(port.substr(first));
        if (port_text.size() > 5 || std::stoul(port_text) > 65535)
            return std::string(kOpaque);
        if (port_text == default_port(scheme))
            port_text.clear();
    }

    // Hosts of the web's own schemes are case-insensitive; others are kept as written.
    bool special = !default_port(scheme).empty();
    std::string origin = scheme + "://" + (special ? lower(host) : std::string(host));
    if (!port_text.empty())
        origin += ":" + port_text;
    return origin;
}

}  // namespace corvane

/*
 * Splits a raw query string into form-decoded name/value pairs, keeping order and repeats, and
 * looks up the first value for a name. Decoding turns "+" into a space and then percent-decodes
 * through GLib, falling back to the undecoded text when GLib refuses the input.
 */
#include "query.h"

#include <glib.h>

#include "platform/gtk/gobject_ptr.h"

namespace corvane::demo_origin {
namespace {

std::string form_decode(std::string_view encoded) {
    std::string text(encoded);
    for (char& c : text) {
        // Replaced before unescaping, so an encoded "%2B" still decodes to a literal "+".
        if (c == '+')
            c = ' ';
    }
    gtk::GFreePtr<char> decoded(g_uri_unescape_string(text.c_str(), nullptr));
    // g_uri_unescape_string returns null on a malformed escape such as "%zz", in which case the
    // text with pluses already replaced is kept.
    return decoded ? std::string(decoded.get()) : text;
}

}  // namespace

std::vector<QueryParameter> parse_query(std::string_view raw_query) {
    std::vector<QueryParameter> parameters;
    while (!raw_query.empty()) {
        const size_t amp = raw_query.find('&');
        const std::string_view pair = raw_query.substr(0, amp);
        raw_query = amp == std::string_view::npos ? std::string_view{} : raw_query.substr(amp + 1);
        // Skips empty pieces, so "a&&b" and a trailing "&" yield no empty parameters.
        if (pair.empty())
            continue;
        const size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        // Only the first "=" splits, so "a=b=c" gives value "b=c"; no "=" gives an empty value.
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        parameters.emplace_back(form_decode(name), form_decode(value));
    }
    return parameters;
}

std::optional<std::string> first_query_value(std::string_view raw_query, std::string_view name) {
    for (auto& [parameter_name, value] : parse_query(raw_query)) {
        // Moving out is fine because the vector is a temporary that ends with the loop.
        if (parameter_name == name)
            return std::move(value);
    }
    return std::nullopt;
}

}  // namespace corvane::demo_origin

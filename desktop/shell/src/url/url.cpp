/*
 * Turns a parsed URL record back into text. serialize assembles the scheme, authority, path, query
 * and fragment, and the accessors return the same pieces in the forms web pages see. Components
 * are appended as stored, with no further escaping. origin() parses a blob URL's path again and
 * takes its origin from that inner URL.
 */
#include "url/url.h"

#include "url/scheme.h"

namespace corvane::url {
namespace {

bool has_tuple_origin(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
           scheme == "ftp";
}

}  // namespace

std::string Url::serialize(bool exclude_fragment) const {
    std::string out = scheme_;
    out.push_back(':');
    if (host_) {
        out += "//";
        // Credentials are written only when one of them is non-empty, and the ':' only when there
        // is a password.
        if (!username_.empty() || !password_.empty()) {
            out += username_;
            if (!password_.empty()) {
                out.push_back(':');
                out += password_;
            }
            out.push_back('@');
        }
        out += host_->text;
        if (port_) {
            out.push_back(':');
            out += std::to_string(*port_);
        }
    } else if (!has_opaque_path_ && path_.size() > 1 && path_.front().empty()) {
        // Without "/." the empty first segment would read back as "//" and a host.
        out += "/.";
    }
    out += pathname();
    if (query_) {
        out.push_back('?');
        out += *query_;
    }
    if (!exclude_fragment && fragment_) {
        out.push_back('#');
        out += *fragment_;
    }
    return out;
}

std::string Url::href() const {
    return serialize();
}

std::string Url::protocol() const {
    return scheme_ + ":";
}

std::string Url::host() const {
    if (!host_)
        return "";
    if (!port_)
        return host_->text;
    return host_->text + ":" + std::to_string(*port_);
}

std::string Url::hostname() const {
    return host_ ? host_->text : std::string();
}

std::string Url::port() const {
    return port_ ? std::to_string(*port_) : std::string();
}

// Segments {"a", "b"} give "/a/b", and an empty segment list gives "".
std::string Url::pathname() const {
    if (has_opaque_path_)
        return opaque_path_;
    std::string out;
    for (const auto& segment : path_) {
        out.push_back('/');
        out += segment;
    }
    return out;
}

// An empty query gives "" here, although serialize still writes a bare '?' for it.
std::string Url::search() const {
    return (query_ && !query_->empty()) ? "?" + *query_ : std::string();
}

std::string Url::hash() const {
    return (fragment_ && !fragment_->empty()) ? "#" + *fragment_ : std::string();
}

std::string Url::origin() const {
    if (scheme_ == "blob") {
        // A blob URL shares the origin of the web URL it was made for.
        auto inner = parse(pathname());
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https"))
            return inner->origin();
        // A blob URL whose path does not parse, or parses to a scheme other than http or https,
        // has an opaque origin.
        return "null";
    }
    if (!has_tuple_origin(scheme_) || !host_)
        return "null";
    std::string out = scheme_ + "://" + host_->text;
    if (port_)
        out += ":" + std::to_string(*port_);
    return out;
}

bool Url::is_special() const {
    return is_special_scheme(scheme_);
}

}  // namespace corvane::url

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "url/host.h"

namespace corvane::url {

// A parsed URL record. Components are stored already percent-encoded; the accessors give the
// same texts as the URL interface of web pages.
class Url {
  public:
    std::string href() const;  // the serialization
    std::string protocol() const;
    const std::string& scheme() const { return scheme_; }
    std::string username() const { return username_; }
    std::string password() const { return password_; }
    std::string host() const;  // host[:port], "" when no host
    std::string hostname() const;
    std::string port() const;  // "" when none
    std::optional<std::uint16_t> port_number() const { return port_; }
    std::string pathname() const;
    std::string search() const;  // "?..." or ""
    std::string hash() const;    // "#..." or ""
    std::string origin() const;  // "null" for opaque origins
    bool is_special() const;
    bool has_opaque_path() const { return has_opaque_path_; }

    const std::optional<Host>& host_record() const { return host_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    std::string serialize(bool exclude_fragment = false) const;

  private:
    friend class Parser;

    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<Host> host_;
    std::optional<std::uint16_t> port_;
    bool has_opaque_path_ = false;
    std::string opaque_path_;
    std::vector<std::string> path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Parses input (UTF-8; ill-formed sequences read as U+FFFD) against an optional base URL.
// The error is a short reason.
Result<Url> parse(std::string_view input, const Url* base = nullptr);

}  // namespace corvane::url

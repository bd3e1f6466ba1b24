#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace corvane::url {

enum class HostKind { kDomain, kIpv4, kIpv6, kOpaque, kEmpty };

// A parsed host, kept in its serialized form (IPv6 with its brackets).
struct Host {
    HostKind kind = HostKind::kEmpty;
    std::string text;

    bool operator==(const Host&) const = default;
};

// Parses the host part of a URL (well-formed UTF-8, percent-escapes still in place). Hosts of
// non-special URLs are opaque: kept percent-encoded, never mapped through IDNA.
Result<Host> parse_host(std::string_view input, bool is_opaque);

}  // namespace corvane::url

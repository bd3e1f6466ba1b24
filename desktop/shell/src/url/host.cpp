/*
 * Parses a URL host into a HostKind and its serialized text. Bracketed input goes to the IPv6
 * parser, and opaque hosts are only screened and percent-encoded. Any other host is
 * percent-decoded, repaired to well-formed UTF-8 and mapped by domain_to_ascii. The result is then
 * read as IPv4 when its last label is a number, and kept as a domain otherwise.
 */
#include "url/host.h"

#include "url/idna.h"
#include "url/ip_address.h"
#include "url/percent_encoding.h"
#include "support/utf8.h"

namespace corvane::url {
namespace {

Result<Host> parse_opaque_host(std::string_view input) {
    for (char c : input) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(c)))
            return Err{"host holds a forbidden code point"};
    }
    const HostKind kind = input.empty() ? HostKind::kEmpty : HostKind::kOpaque;
    // Empty input yields kEmpty rather than an error, unlike the domain path below.
    return Host{kind, percent_encode(input, EncodeSet::kC0Control)};
}

}  // namespace

Result<Host> parse_host(std::string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']')
            return Err{"unclosed IPv6 address"};
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address)
            return Err{std::move(address).error()};
        return Host{HostKind::kIpv6, "[" + serialize_ipv6(*address) + "]"};
    }
    if (is_opaque)
        return parse_opaque_host(input);
    if (input.empty())
        return Err{"empty host"};

    const std::string domain = to_well_formed_utf8(percent_decode(input));
    auto ascii = domain_to_ascii(domain);
    if (!ascii)
        return Err{std::move(ascii).error()};
    if (ends_in_a_number(*ascii)) {
        auto address = parse_ipv4(*ascii);
        if (!address)
            return Err{std::move(address).error()};
        return Host{HostKind::kIpv4, serialize_ipv4(*address)};
    }
    return Host{HostKind::kDomain, std::move(*ascii)};
}

}  // namespace corvane::url

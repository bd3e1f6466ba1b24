/*
 * Maps domains to lower-case ASCII for URL hosts using ICU's UTS #46 implementation. Plain ASCII
 * is lower-cased locally. Only labels that hold non-ASCII bytes or an xn-- prefix go through one
 * shared UIDNA object, whose error bits are filtered by kIgnoredErrors. The result is then refused
 * if it is empty or holds any forbidden domain code point. The forbidden-code-point tests are
 * exported for the host parser as well.
 */
#include "url/idna.h"

#include <unicode/uidna.h>

#include <cstdint>
#include <memory>

namespace corvane::url {
namespace {

struct IdnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// The UTS #46 object is immutable once opened, so one instance serves every thread.
const UIDNA* uts46() {
    // The lambda runs once under C++ static-initialization rules. If opening fails the pointer
    // stays null, and uts46_to_ascii then reports IDNA as unavailable.
    static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* idna =
            uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE |
                                UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                            &status);
        return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? idna : nullptr);
    }();
    return instance.get();
}

// Hyphen placement is not checked, and label and name lengths are left to DNS.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

char to_ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Plain ASCII without punycode labels maps to its lower-case form; no need to ask ICU.
bool needs_uts46(std::string_view domain) {
    bool label_start = true;
    for (std::size_t i = 0; i < domain.size(); ++i) {
        const char c = domain[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
        // Looks case-insensitively for "xn--" at the start of each label, so such labels are
        // decoded and checked by ICU rather than passed through.
        if (label_start && i + 4 <= domain.size() && to_ascii_lower(c) == 'x' &&
            to_ascii_lower(domain[i + 1]) == 'n' && domain[i + 2] == '-' && domain[i + 3] == '-')
            return true;
        // A label starts after each dot, and at index zero through the initial true.
        label_start = c == '.';
    }
    return false;
}

Result<std::string> uts46_to_ascii(std::string_view domain) {
    const UIDNA* idna = uts46();
    if (idna == nullptr)
        return Err{"IDNA processing unavailable"};
    // This bound keeps domain.size() * 2 + 16 and the int32_t casts within range.
    if (domain.size() > INT32_MAX / 4)
        return Err{"domain too long"};
    std::string out(domain.size() * 2 + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const int32_t length =
            uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                   out.data(), static_cast<int32_t>(out.size()), &info, &status);
        // On overflow ICU returns the length it needs, so the buffer is regrown once to that
        // length plus one. A second overflow is reported as a failure.
        if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
            out.assign(static_cast<std::size_t>(length) + 1, '\0');
            continue;
        }
        if (U_FAILURE(status))
            return Err{"IDNA processing failed"};
        // ICU records UTS #46 problems in info.errors even when status succeeds, and any bit
        // outside kIgnoredErrors refuses the domain.
        if ((info.errors & ~kIgnoredErrors) != 0)
            return Err{"domain refused by IDNA processing"};
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return Err{"IDNA processing failed"};
}

}  // namespace

bool is_forbidden_host_code_point(char32_t c) {
    switch (c) {
        case 0x00:
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

bool is_forbidden_domain_code_point(char32_t c) {
    // Domains refuse '%', every C0 control and DEL on top of the host set.
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

Result<std::string> domain_to_ascii(std::string_view domain) {
    std::string ascii;
    if (needs_uts46(domain)) {
        auto mapped = uts46_to_ascii(domain);
        if (!mapped)
            return Err{std::move(mapped).error()};
        ascii = std::move(*mapped);
    } else {
        ascii.reserve(domain.size());
        for (char c : domain)
            ascii.push_back(to_ascii_lower(c));
    }
    // Checked after mapping, because UTS #46 mapping can remove code points.
    if (ascii.empty())
        return Err{"empty host"};
    for (char c : ascii) {
        const auto byte = static_cast<unsigned char>(c);
        // A byte of 0x80 or above would mean the output is not ASCII. Each remaining byte is
        // tested as a code point against the forbidden-domain set.
        if (byte >= 0x80 || is_forbidden_domain_code_point(byte))
            return Err{"host holds a forbidden code point"};
    }
    return ascii;
}

}  // namespace corvane::url

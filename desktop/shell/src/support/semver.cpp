/*
 * Parses Semantic Versioning text into SemanticVersion and formats it back. parse_semver peels the
 * string from the right. It splits off build metadata at the first '+', then the pre-release at
 * the first '-' of what is left, and checks each with check_identifiers. Finally it reads exactly
 * three dot-separated numbers with parse_number. to_string rebuilds the text in the same order,
 * leaving out the parts that are empty.
 */
#include "support/semver.h"

#include <limits>

namespace corvane {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_ident_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Empty parts and leading zeros are refused before any digit is inspected, so "0" passes but "01"
// fails. The overflow test runs before each multiply-and-add: at 1844674407370955161 followed by
// the digit 6, the limit (max - 6) / 10 is 1844674407370955160, so "18446744073709551616" fails
// instead of wrapping.
Result<std::uint64_t> parse_number(std::string_view part, std::string_view what) {
    if (part.empty())
        return Err("empty " + std::string(what) + " version number");
    if (part.size() > 1 && part[0] == '0')
        return Err("invalid leading zero in " + std::string(what) + " version number");
    std::uint64_t value = 0;
    for (char c : part) {
        if (!is_digit(c))
            return Err("unexpected character in " + std::string(what) + " version");
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return Err(std::string(what) + " version number too large");
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated identifiers; numeric ones in a pre-release take no leading zero.
Result<void> check_identifiers(std::string_view text, bool numeric_rule, std::string_view what) {
    if (text.empty())
        return Err("empty " + std::string(what));
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view ident = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (ident.empty())
            return Err("empty identifier in " + std::string(what));
        bool all_digits = true;
        for (char c : ident) {
            if (!is_ident_char(c))
                return Err("unexpected character in " + std::string(what));
            all_digits = all_digits && is_digit(c);
        }
        // Only all-digit identifiers count as numeric, so with numeric_rule set "0a" passes and
        // "01" fails. Build metadata is checked with numeric_rule false, so "+001" is kept.
        if (numeric_rule && all_digits && ident.size() > 1 && ident[0] == '0')
            return Err("invalid leading zero in " + std::string(what));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return {};
}

}  // namespace

std::string SemanticVersion::to_string() const {
    std::string out =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty())
        out += "-" + pre_release;
    if (!build.empty())
        out += "+" + build;
    return out;
}

Result<SemanticVersion> parse_semver(std::string_view text) {
    if (text.empty())
        return Err("empty string, expected a semver version");
    SemanticVersion version;
    std::string_view core = text;
    // Build metadata is cut off first, so a '-' inside it, as in "1.0.0+build-5", never starts a
    // pre-release.
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        std::string_view build = core.substr(plus + 1);
        if (auto checked = check_identifiers(build, false, "build metadata"); !checked)
            return Err(checked.error());
        version.build = std::string(build);
        core = core.substr(0, plus);
    }
    // The first '-' of the remaining core starts the pre-release, so "1.0.0-rc-1" has the
    // pre-release "rc-1".
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        std::string_view pre = core.substr(dash + 1);
        if (auto checked = check_identifiers(pre, true, "pre-release identifier"); !checked)
            return Err(checked.error());
        version.pre_release = std::string(pre);
        core = core.substr(0, dash);
    }
    std::string_view names[3] = {"major", "minor", "patch"};
    std::uint64_t* fields[3] = {&version.major, &version.minor, &version.patch};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = core.find('.', start);
        bool last = i == 2;
        if (last != (dot == std::string_view::npos))
            return Err(last ? std::string("unexpected character after patch version")
                            : "unexpected end of input while parsing " + std::string(names[i + 1]) +
                                  " version number");
        std::string_view part = core.substr(start, last ? std::string_view::npos : dot - start);
        auto number = parse_number(part, names[i]);
        if (!number)
            return Err(number.error());
        *fields[i] = *number;
        // After the third number dot is npos, and npos + 1 wraps to zero, but the loop ends before
        // start is read again.
        start = dot + 1;
    }
    return version;
}

}  // namespace corvane

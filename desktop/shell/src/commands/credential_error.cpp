/*
 * Builds credential errors and turns them into a kind and a page-facing message. Each factory
 * wraps one failure struct into the Detail variant. kind() and text() both visit that variant with
 * an Overloaded set of lambdas, one per alternative. For the ambiguous case, text() lists each
 * match's identifier and UTC creation time.
 */
#include "commands/credential_error.h"

#include <ctime>

namespace corvane {
namespace {

// Merges the call operators of several lambdas into one visitor for std::visit.
template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
// The deduction guide lets Overloaded{...} take its base types from the lambdas it is given.
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

// gmtime_r reads the seconds as UTC. For example, 86400 becomes "1970-01-02T00:00:00Z". A time it
// cannot convert gets the fallback text.
std::string utc_timestamp(std::uint64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&time, &parts))
        return "an unknown time";
    // 32 bytes hold the 20-character stamp and its terminator; strftime returns 0 when the result
    // does not fit, for example with a very large year.
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0)
        return "an unknown time";
    return text;
}

// "<identifier> (created <time>)" per item, so a user can tell the duplicates apart in their
// keyring tool; labels and attributes stay out because they may hold the key.
std::string describe_matches(const std::vector<CredentialDescription>& matches) {
    std::string listing;
    for (const auto& match : matches) {
        // The separator goes before every item except the first.
        if (!listing.empty())
            listing += ", ";
        listing += match.identifier;
        // A created_at of 0 means the storage gave no time, so no 1970 date is printed for it.
        listing += match.created_at == 0 ? " (creation time unknown)"
                                         : " (created " + utc_timestamp(match.created_at) + ")";
    }
    return listing;
}

}  // namespace

CredentialError CredentialError::storage_failure(std::string underlying) {
    // The Detail is built explicitly and then converts to CredentialError through its one-argument
    // constructor.
    return Detail(StorageFailure{std::move(underlying)});
}

CredentialError CredentialError::storage_inaccessible(std::string underlying) {
    return Detail(StorageInaccessible{std::move(underlying)});
}

CredentialError CredentialError::not_found() {
    return Detail(NotFound{});
}

CredentialError CredentialError::not_utf8(std::vector<std::uint8_t> bytes) {
    return Detail(NotUtf8{std::move(bytes)});
}

CredentialError CredentialError::attribute_too_long(std::string attribute, std::uint32_t limit) {
    return Detail(AttributeTooLong{std::move(attribute), limit});
}

CredentialError CredentialError::attribute_invalid(std::string attribute, std::string reason) {
    return Detail(AttributeInvalid{std::move(attribute), std::move(reason)});
}

CredentialError CredentialError::ambiguous(std::vector<CredentialDescription> matches) {
    return Detail(Ambiguous{std::move(matches)});
}

CredentialError::Kind CredentialError::kind() const {
    // std::visit needs a lambda for every alternative, so adding a Detail type without one here
    // stops the build.
    return std::visit(Overloaded{
                          [](const StorageFailure&) { return Kind::storage_failure; },
                          [](const StorageInaccessible&) { return Kind::storage_inaccessible; },
                          [](const NotFound&) { return Kind::not_found; },
                          [](const NotUtf8&) { return Kind::not_utf8; },
                          [](const AttributeTooLong&) { return Kind::attribute_too_long; },
                          [](const AttributeInvalid&) { return Kind::attribute_invalid; },
                          [](const Ambiguous&) { return Kind::ambiguous; },
                      },
                      detail_);
}

std::string CredentialError::text() const {
    return std::visit(
        Overloaded{
            [](const StorageFailure& failure) {
                return "Platform secure storage failure: " + failure.underlying;
            },
            [](const StorageInaccessible& failure) {
                return "Couldn't access platform secure storage: " + failure.underlying;
            },
            [](const NotFound&) -> std::string {
                return "No matching entry found in secure storage";
            },
            [](const NotUtf8&) -> std::string { return "Data is not UTF-8 encoded"; },
            [](const AttributeTooLong& too_long) {
                return "Attribute '" + too_long.attribute + "' is longer than platform limit of " +
                       std::to_string(too_long.limit) + " chars";
            },
            [](const AttributeInvalid& invalid) {
                return "Attribute " + invalid.attribute + " is invalid: " + invalid.reason;
            },
            [](const Ambiguous& ambiguous) {
                // For example, matches "A" and "B" give "Entry is matched by 2 credentials: A
                // (created …), B (creation time unknown)".
                return "Entry is matched by " + std::to_string(ambiguous.matches.size()) +
                       " credentials: " + describe_matches(ambiguous.matches);
            },
        },
        detail_);
}

}  // namespace corvane

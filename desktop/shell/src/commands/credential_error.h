#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace corvane {

// One stored item that matched a lookup, described without its attributes or its value: only
// what lets a user find it in their keyring tool.
struct CredentialDescription {
    std::string identifier;        // e.g. the item's object path in the Secret Service
    std::uint64_t created_at = 0;  // seconds since the Unix epoch; 0 when the storage did not say
};

// Why opening, reading, writing or deleting a credential failed. Its text is what page scripts
// receive, so no kind carries or prints the key or a value as text.
class CredentialError {
  public:
    enum class Kind {
        storage_failure,
        storage_inaccessible,
        not_found,
        not_utf8,
        attribute_too_long,
        attribute_invalid,
        ambiguous,
    };

    struct StorageFailure {
        std::string underlying;
    };
    struct StorageInaccessible {
        std::string underlying;
    };
    struct NotFound {};
    struct NotUtf8 {
        std::vector<std::uint8_t> bytes;
    };
    struct AttributeTooLong {
        std::string attribute;
        std::uint32_t limit = 0;
    };
    struct AttributeInvalid {
        std::string attribute;
        std::string reason;
    };
    struct Ambiguous {
        std::vector<CredentialDescription> matches;
    };
    using Detail = std::variant<NotFound, StorageFailure, StorageInaccessible, NotUtf8,
                                AttributeTooLong, AttributeInvalid, Ambiguous>;

    CredentialError() = default;  // not found
    CredentialError(Detail detail) : detail_(std::move(detail)) {}

    static CredentialError storage_failure(std::string underlying);
    static CredentialError storage_inaccessible(std::string underlying);
    static CredentialError not_found();
    static CredentialError not_utf8(std::vector<std::uint8_t> bytes);
    static CredentialError attribute_too_long(std::string attribute, std::uint32_t limit);
    static CredentialError attribute_invalid(std::string attribute, std::string reason);
    static CredentialError ambiguous(std::vector<CredentialDescription> matches);

    Kind kind() const;
    const Detail& detail() const { return detail_; }

    // The plain text page scripts receive, without a trailing full stop.
    std::string text() const;

  private:
    Detail detail_;
};

}  // namespace corvane

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/credential_error.h"
#include "support/result.h"

namespace corvane {

// A handle on one credential item, named by (service, account). It keeps no copy of the stored
// value: every read goes to the storage.
class CredentialEntry {
  public:
    virtual ~CredentialEntry() = default;

    virtual Result<std::string, CredentialError> read() = 0;
    // Creates the item, or replaces the value of the one that exists.
    virtual Result<void, CredentialError> write(std::string_view value) = 0;
    virtual Result<void, CredentialError> remove() = 0;
};

// The platform's secure credential storage.
class CredentialStore {
  public:
    virtual ~CredentialStore() = default;

    virtual Result<std::unique_ptr<CredentialEntry>, CredentialError> open(
        std::string_view service, std::string_view account) = 0;
};

// The stored bytes as text when they are valid UTF-8; otherwise the not-UTF-8 error carrying them.
Result<std::string, CredentialError> text_from_stored_bytes(std::vector<std::uint8_t> bytes);

}  // namespace corvane

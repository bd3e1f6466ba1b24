/*
 * Turns bytes read from storage into text when they are well-formed UTF-8; otherwise returns a
 * not-UTF-8 error that keeps the bytes.
 */
#include "commands/credential_store.h"

#include "support/utf8.h"

namespace corvane {

Result<std::string, CredentialError> text_from_stored_bytes(std::vector<std::uint8_t> bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!is_well_formed_utf8(text))
        return Err(CredentialError::not_utf8(std::move(bytes)));
    return text;
}

}  // namespace corvane

#include "commands/credential_store.h"

namespace corvane {

bool is_well_formed_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        unsigned char second_min = 0x80;
        unsigned char second_max = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                second_min = 0xA0;  // overlong
            if (lead == 0xED)
                second_max = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                second_min = 0x90;  // overlong
            if (lead == 0xF4)
                second_max = 0x8F;  // beyond U+10FFFF
        } else {
            return false;
        }
        if (bytes.size() - at < length)
            return false;
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        if (second < second_min || second > second_max)
            return false;
        for (std::size_t i = 2; i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        at += length;
    }
    return true;
}

Result<std::string, CredentialError> text_from_stored_bytes(std::vector<std::uint8_t> bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!is_well_formed_utf8(text))
        return Err(CredentialError::not_utf8(std::move(bytes)));
    return text;
}

}  // namespace corvane

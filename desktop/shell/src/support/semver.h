#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace corvane {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // empty when none
    std::string build;        // empty when none

    std::string to_string() const;
    bool operator==(const SemanticVersion&) const = default;
};

// Semantic Versioning 2.0.0: MAJOR.MINOR.PATCH[-PRE][+BUILD], no leading zeros in numbers.
Result<SemanticVersion> parse_semver(std::string_view text);

}  // namespace corvane

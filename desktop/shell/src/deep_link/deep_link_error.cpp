/*
 * Gives the page-facing text of a deep-link error: a fixed phrase for an unsupported platform,
 * otherwise the wrapped text.
 */
#include "deep_link/deep_link_error.h"

namespace corvane {

std::string DeepLinkError::text() const {
    switch (kind_) {
        case Kind::unsupported_platform:
            return "unsupported platform";
        case Kind::io:
        case Kind::host:
            return underlying_;
    }
    return underlying_;
}

}  // namespace corvane

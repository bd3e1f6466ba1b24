#pragma once

#include <string>

namespace corvane {

// Why a deep-link command failed; its text is what the rejected call hands to the page.
class DeepLinkError {
  public:
    enum class Kind { unsupported_platform, io, host };

    static DeepLinkError unsupported_platform() { return {Kind::unsupported_platform, {}}; }
    // `os_text` is the operating system error's own text.
    static DeepLinkError io(std::string os_text) { return {Kind::io, std::move(os_text)}; }
    // `host_text` is the host error's own text.
    static DeepLinkError host(std::string host_text) { return {Kind::host, std::move(host_text)}; }

    Kind kind() const { return kind_; }
    std::string text() const;

  private:
    DeepLinkError(Kind kind, std::string underlying)
        : kind_(kind), underlying_(std::move(underlying)) {}

    Kind kind_;
    std::string underlying_;
};

}  // namespace corvane

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

using Bytes = std::vector<std::uint8_t>;

// The web files carried by the executable: absolute paths ("/index.html") mapped to their
// Brotli-compressed bytes. Keys are compared exactly, case included.
class AssetTable {
  public:
    // Borrows bytes that outlive the table, such as the generated static arrays.
    void add_static(std::string key, std::span<const std::uint8_t> compressed);
    void add_owned(std::string key, Bytes compressed);

    std::optional<std::span<const std::uint8_t>> find(std::string_view key) const;
    std::vector<std::string_view> keys() const;
    std::size_t size() const { return entries_.size(); }

  private:
    using Storage = std::variant<std::span<const std::uint8_t>, Bytes>;
    std::map<std::string, Storage, std::less<>> entries_;
};

}  // namespace corvane

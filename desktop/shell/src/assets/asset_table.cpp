/*
 * Keeps the embedded files in one ordered map, each entry either a borrowed span or an owned byte
 * vector. find returns a span over whichever form the entry holds, and keys lists the keys in
 * sorted order. The views returned by keys stay valid only while the map is unchanged.
 */
#include "assets/asset_table.h"

#include <utility>

namespace corvane {

void AssetTable::add_static(std::string key, std::span<const std::uint8_t> compressed) {
    // insert_or_assign means adding a key that is already present replaces its entry.
    entries_.insert_or_assign(std::move(key), Storage(compressed));
}

void AssetTable::add_owned(std::string key, Bytes compressed) {
    entries_.insert_or_assign(std::move(key), Storage(std::move(compressed)));
}

std::optional<std::span<const std::uint8_t>> AssetTable::find(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end())
        return std::nullopt;
    // Both alternatives convert to a span. A span over owned bytes is valid until that entry is
    // replaced.
    return std::visit([](const auto& bytes) { return std::span<const std::uint8_t>(bytes); },
                      it->second);
}

std::vector<std::string_view> AssetTable::keys() const {
    std::vector<std::string_view> out;
    out.reserve(entries_.size());
    for (const auto& [key, _] : entries_)
        out.push_back(key);
    return out;
}

}  // namespace corvane

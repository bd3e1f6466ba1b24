/*
 * Keeps one map from resource id to shared resource per web view label. assign_id hands out ids
 * from a single counter for the whole run. add files a resource under a label, and find, get,
 * close, release_webview and count look only inside that label's map.
 */
#include "groups/resource_table.h"

namespace corvane::gtk {

std::uint32_t ResourceTable::assign_id(Resource& resource) {
    // Zero marks an unassigned resource because the counter starts at 1, so a resource that
    // already has an id keeps it when added again.
    if (resource.rid_ == 0)
        resource.rid_ = next_id_++;
    return resource.rid_;
}

std::uint32_t ResourceTable::add(const std::string& webview_label,
                                 std::shared_ptr<Resource> resource) {
    const std::uint32_t rid = assign_id(*resource);
    // operator[] creates the label's map on first use; a repeated id replaces the earlier entry
    // under that label.
    tables_[webview_label][rid] = std::move(resource);
    return rid;
}

std::shared_ptr<Resource> ResourceTable::find(std::string_view webview_label,
                                              std::uint32_t rid) const {
    // The transparent std::less<> comparator lets a string_view look up the label without building
    // a std::string.
    auto table = tables_.find(webview_label);
    if (table == tables_.end())
        return nullptr;
    auto found = table->second.find(rid);
    return found == table->second.end() ? nullptr : found->second;
}

bool ResourceTable::close(std::string_view webview_label, std::uint32_t rid) {
    auto table = tables_.find(webview_label);
    if (table == tables_.end())
        return false;
    return table->second.erase(rid) > 0;
}

void ResourceTable::release_webview(std::string_view webview_label) {
    // Dropping the label's map releases this table's references to all its resources at once.
    if (auto table = tables_.find(webview_label); table != tables_.end())
        tables_.erase(table);
}

std::size_t ResourceTable::count(std::string_view webview_label) const {
    auto table = tables_.find(webview_label);
    return table == tables_.end() ? 0 : table->second.size();
}

}  // namespace corvane::gtk

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "support/result.h"

namespace corvane::gtk {

// Something a page holds by resource id: an image or a menu item.
class Resource {
  public:
    virtual ~Resource() = default;
    std::uint32_t rid() const { return rid_; }

  private:
    friend class ResourceTable;
    std::uint32_t rid_ = 0;
};

// The resources of each web view, by id. Ids are unique for the run; a web view reaches only its
// own resources, and closing its window releases them.
class ResourceTable {
  public:
    // Gives `resource` its id and files it under the web view.
    std::uint32_t add(const std::string& webview_label, std::shared_ptr<Resource> resource);
    // An id for a resource that no web view holds (the shell's own default menu).
    std::uint32_t assign_id(Resource& resource);

    template <class T>
    Result<std::shared_ptr<T>> get(std::string_view webview_label, std::uint32_t rid,
                                   std::string_view kind_name) const {
        auto found = find(webview_label, rid);
        if (!found)
            return Err(not_found_text(rid));
        auto typed = std::dynamic_pointer_cast<T>(found);
        if (!typed)
            return Err("resource id " + std::to_string(rid) + " is not " + std::string(kind_name));
        return typed;
    }

    bool close(std::string_view webview_label, std::uint32_t rid);
    void release_webview(std::string_view webview_label);
    std::size_t count(std::string_view webview_label) const;

    static std::string not_found_text(std::uint32_t rid) {
        return "resource id " + std::to_string(rid) + " not found";
    }

  private:
    std::shared_ptr<Resource> find(std::string_view webview_label, std::uint32_t rid) const;

    std::map<std::string, std::map<std::uint32_t, std::shared_ptr<Resource>>, std::less<>> tables_;
    std::uint32_t next_id_ = 1;
};

}  // namespace corvane::gtk

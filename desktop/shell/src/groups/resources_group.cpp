/*
 * Registers the single `close` command, which drops the calling web view's own entry for a
 * resource id.
 */
#include "groups/resources_group.h"

namespace corvane::gtk {

ResourcesGroup::ResourcesGroup(std::shared_ptr<GroupServices> services)
    : services_(std::move(services)) {
    add("close", [this](const Call& call, const ArgumentReader& args) -> Result<Json> {
        CORVANE_TRY(rid, args.u32("rid"));
        // An unknown label and an unknown id both give the same not-found text that get reports.
        if (!services_->resources().close(call.webview_label, rid))
            return Err(ResourceTable::not_found_text(rid));
        return Json();
    });
}

}  // namespace corvane::gtk

/*
 * Keeps extensions in registration order, with at most one per name.
 */
#include "host/extension.h"

#include <algorithm>

namespace corvane {

void ExtensionList::register_extension(std::shared_ptr<Extension> extension) {
    // Erasing first means a re-registered name moves to the end of the order.
    std::erase_if(items_, [&](const std::shared_ptr<Extension>& existing) {
        return existing->name() == extension->name();
    });
    items_.push_back(std::move(extension));
}

}  // namespace corvane

/*
 * get returns a copy made under the lock, so a caller keeps a stable list even while a later
 * replace swaps in a new one.
 */
#include "deep_link/current_url_list.h"

#include <utility>

namespace corvane {

std::optional<std::vector<std::string>> CurrentUrlList::get() const {
    std::lock_guard lock(lock_);
    return urls_;
}

void CurrentUrlList::replace(std::vector<std::string> urls) {
    std::lock_guard lock(lock_);
    urls_ = std::move(urls);
}

}  // namespace corvane

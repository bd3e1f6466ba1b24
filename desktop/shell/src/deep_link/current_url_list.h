#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// The links of the latest delivery: absent until the first one, then replaced whole by each
// delivery and never cleared. Safe to use from any thread; the lock is held only to copy or
// replace the list.
class CurrentUrlList {
  public:
    std::optional<std::vector<std::string>> get() const;
    void replace(std::vector<std::string> urls);

  private:
    mutable std::mutex lock_;
    std::optional<std::vector<std::string>> urls_;
};

}  // namespace corvane

#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "support/result.h"

namespace corvane::demo_origin {

// One line per request, "METHOD<TAB>target<TAB>origin-or-dash", flushed at once so that a test
// can read it as soon as the response has arrived. With times, each line starts with the
// CLOCK_MONOTONIC time of the request in nanoseconds and a tab, for start-up measurements.
class RequestLog {
  public:
    // An empty path gives a log that writes nothing.
    static Result<RequestLog> open(const std::string& path, bool with_times = false);

    void record(std::string_view method, std::string_view target, const char* origin);

  private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool with_times_ = false;
};

}  // namespace corvane::demo_origin

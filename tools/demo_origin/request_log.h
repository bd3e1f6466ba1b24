#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "support/result.h"

namespace corvane::demo_origin {

// One line per request, "METHOD<TAB>target<TAB>origin-or-dash", flushed at once so that a test
// can read it as soon as the response has arrived.
class RequestLog {
  public:
    // An empty path gives a log that writes nothing.
    static Result<RequestLog> open(const std::string& path);

    void record(std::string_view method, std::string_view target, const char* origin);

  private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
};

}  // namespace corvane::demo_origin

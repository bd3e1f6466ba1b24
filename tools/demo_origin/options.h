#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/result.h"

namespace corvane::demo_origin {

inline constexpr unsigned kDefaultPort = 47443;

struct Options {
    unsigned port = kDefaultPort;  // 0 lets the system pick a free port
    std::string cert_file;
    std::string key_file;
    std::string log_file;        // empty: no request log
    std::string test_pages_dir;  // empty: "/test/" answers 404
    std::optional<pid_t> parent_pid;
    bool stdin_lifeline = false;
    bool log_times = false;  // prefix each request log line with the CLOCK_MONOTONIC time in ns
};

inline constexpr const char* kUsage =
    "usage: corvane-demo-origin --cert FILE --key FILE [--port N] [--log FILE] [--log-times]\n"
    "                           [--test-pages DIR] [--parent-pid PID] [--stdin-lifeline]\n";

Result<Options> parse_options(const std::vector<std::string>& args);

}  // namespace corvane::demo_origin

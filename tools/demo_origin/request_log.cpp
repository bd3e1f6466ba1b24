/*
 * Appends one tab-separated line per request to a file: an optional monotonic timestamp in
 * nanoseconds, the method, the target and the Origin header or "-". Each field is escaped so
 * control bytes cannot split or add lines. A log opened with an empty path has no file and ignores
 * every record() call.
 */
#include "request_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace corvane::demo_origin {
namespace {

// Tabs and line breaks in a header would forge fields or lines; control bytes are written escaped.
std::string log_field(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string field;
    field.reserve(text.size());
    for (unsigned char c : text) {
        // Only C0 control bytes and DEL are escaped: a tab becomes "%09" and a newline "%0A";
        // bytes of 0x80 and up pass through unchanged.
        if (c < 0x20 || c == 0x7f) {
            field += '%';
            field += kHex[c >> 4];
            field += kHex[c & 0xf];
        } else {
            field += static_cast<char>(c);
        }
    }
    return field;
}

}  // namespace

Result<RequestLog> RequestLog::open(const std::string& path, bool with_times) {
    RequestLog log;
    log.with_times_ = with_times;
    // The returned log has no file, so record() returns at once.
    if (path.empty())
        return log;
    // Append mode keeps earlier runs' lines and adds each write at the end.
    log.file_.reset(std::fopen(path.c_str(), "a"));
    if (!log.file_) {
        return Err("cannot open the request log " + path + ": " + std::strerror(errno));
    }
    return log;
}

void RequestLog::record(std::string_view method, std::string_view target, const char* origin) {
    if (!file_)
        return;
    std::string line;
    if (with_times_) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Example: 3 s and 5 ns gives 3000000005; the monotonic clock does not jump with the wall
        // clock.
        const long long nanoseconds =
            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        line = std::to_string(nanoseconds) + '\t';
    }
    line += log_field(method) + '\t' + log_field(target) + '\t' +
            (origin ? log_field(origin) : std::string("-")) + '\n';
    std::fwrite(line.data(), 1, line.size(), file_.get());
    // Flushed per line so a reader tailing the file sees each request without waiting for the
    // buffer.
    std::fflush(file_.get());
}

}  // namespace corvane::demo_origin

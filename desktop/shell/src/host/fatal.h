/*
 * Holds the exit status and the fixed and formatted texts for a failed start-up. Each formatter
 * appends its argument unchanged to a fixed prefix.
 */
#pragma once

#include <string>
#include <string_view>

namespace corvane {

inline constexpr int kFatalExitStatus = 101;

// The texts a failed start-up writes to standard error.
namespace fatal_text {
inline constexpr std::string_view kContextPanicked =
    "the generated application context panicked during creation";

inline std::string random_source_failed(std::string_view os_error) {
    return "fatal error: could not draw the invoke key from the operating system's random "
           "source: " +
           std::string(os_error);
}
inline std::string thread_create_failed(std::string_view os_error) {
    // The 8MiB in this text is fixed wording and does not read any stack-size value.
    return "unable to create thread with 8MiB stack: " + std::string(os_error);
}
inline std::string context_thread_report(std::string_view error) {
    // E.g. the error "boom" yields "thread 'generated context creation' failed: boom".
    return "thread 'generated context creation' failed: " + std::string(error);
}
inline std::string running_failed(std::string_view description) {
    return "error while running the application: " + std::string(description);
}
inline std::string setup_failed(std::string_view error) {
    return "Failed to setup app: " + std::string(error);
}
}  // namespace fatal_text

}  // namespace corvane

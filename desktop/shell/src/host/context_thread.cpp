/*
 * Runs a piece of work on its own pthread with a chosen stack size and blocks until the work ends.
 * Attribute or creation failures become error texts built from strerror and the numeric code.
 */
#include "host/context_thread.h"

#include <pthread.h>

#include <cstring>

namespace corvane {
namespace {

void* context_thread_main(void* arg) {
    pthread_setname_np(pthread_self(), "generated conte");  // the kernel keeps 15 bytes
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
}

std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

Result<void> run_on_context_thread(const std::function<void()>& work, std::size_t stack_size) {
    pthread_attr_t attributes;
    if (int rc = pthread_attr_init(&attributes); rc != 0)
        return Err(os_error_text(rc));
    // If setting the stack size fails, the thread is not created, but the attributes are still
    // destroyed before the error is reported.
    int rc = pthread_attr_setstacksize(&attributes, stack_size);
    pthread_t thread{};
    if (rc == 0) {
        rc = pthread_create(&thread, &attributes, context_thread_main,
                            const_cast<std::function<void()>*>(&work));
    }
    pthread_attr_destroy(&attributes);
    if (rc != 0)
        return Err(os_error_text(rc));
    // Joining makes the call synchronous: the work has finished when this returns.
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace corvane

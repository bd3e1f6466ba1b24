/*
 * Queues a heap copy of a task on the default main context; run_posted runs it once, deletes it
 * and removes its source.
 */
#include "platform/gtk/main_thread.h"

#include <utility>

namespace corvane::gtk {

namespace {
gboolean run_posted(gpointer data) {
    auto* task = static_cast<std::function<void()>*>(data);
    (*task)();
    delete task;
    return G_SOURCE_REMOVE;
}
}  // namespace

void post_to_main_thread(std::function<void()> task) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted,
                               new std::function<void()>(std::move(task)), nullptr);
}

}  // namespace corvane::gtk

#pragma once

#include <glib.h>

#include <functional>

namespace corvane::gtk {

// Runs `task` on the thread that owns the default main context (at once when already there).
void post_to_main_thread(std::function<void()> task);

}  // namespace corvane::gtk

#pragma once

#include <glib.h>
#include <sys/types.h>

#include <optional>
#include <vector>

namespace corvane::demo_origin {

// The conditions that end the server: SIGTERM or SIGINT, the parent process going away (polled
// every 200 ms) and, when asked for, end of file on standard input. Each one quits `loop`, so the
// server shuts down through the same path whichever fires.
class Lifelines {
  public:
    Lifelines(GMainLoop* loop, std::optional<pid_t> parent_pid, bool stdin_lifeline);
    Lifelines(const Lifelines&) = delete;
    Lifelines& operator=(const Lifelines&) = delete;
    ~Lifelines();

  private:
    GMainLoop* loop_;
    pid_t parent_pid_ = 0;
    std::vector<guint> sources_;

    static gboolean on_signal(gpointer self);
    static gboolean on_parent_poll(gpointer self);
    static gboolean on_stdin(gint fd, GIOCondition condition, gpointer self);
};

}  // namespace corvane::demo_origin

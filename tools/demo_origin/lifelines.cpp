/*
 * Ties the demo server's main loop to the events that should end it: SIGTERM, SIGINT, the death of
 * a given parent process and, optionally, end of file on standard input. The constructor registers
 * one GLib source per condition on the default context and keeps their ids; each callback only
 * quits the loop, so the caller sees every shutdown as g_main_loop_run returning. The destructor
 * removes the sources, so the object must outlive the loop run and be destroyed before the loop.
 */
#include "lifelines.h"

#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace corvane::demo_origin {
namespace {

// Poll interval for the parent check; a parent death is noticed within about this long.
constexpr guint kParentPollMs = 200;

// A parent that has exited but is not yet reaped still answers kill(pid, 0); as a zombie it is
// gone all the same.
bool process_alive(pid_t pid) {
    // Only ESRCH proves the process is gone; EPERM means it exists but belongs to someone else, so
    // the /proc check below still runs.
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // An unreadable or empty stat file is treated as alive, so a missing /proc never shuts the
    // server down.
    if (!std::getline(stat, line))
        return true;
    // The state letter follows the command name, which is in parentheses and may hold anything.
    const size_t close = line.rfind(')');
    // The character right after ')' is a space, so the state letter sits at close + 2; a line too
    // short for that counts as alive.
    if (close == std::string::npos || close + 2 >= line.size())
        return true;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

}  // namespace

Lifelines::Lifelines(GMainLoop* loop, std::optional<pid_t> parent_pid, bool stdin_lifeline)
    : loop_(loop) {
    // g_unix_signal_add delivers the signal through the main context rather than in a handler, so
    // quitting the loop from the callback is allowed.
    sources_.push_back(g_unix_signal_add(SIGTERM, on_signal, this));
    sources_.push_back(g_unix_signal_add(SIGINT, on_signal, this));
    if (parent_pid) {
        parent_pid_ = *parent_pid;
        sources_.push_back(g_timeout_add(kParentPollMs, on_parent_poll, this));
    }
    if (stdin_lifeline) {
        sources_.push_back(g_unix_fd_add(STDIN_FILENO,
                                         static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                         on_stdin, this));
    }
}

// Removing every source stops GLib from calling back with a pointer to a destroyed object.
Lifelines::~Lifelines() {
    for (guint source : sources_)
        g_source_remove(source);
}

gboolean Lifelines::on_signal(gpointer self) {
    g_main_loop_quit(static_cast<Lifelines*>(self)->loop_);
    return G_SOURCE_CONTINUE;
}

gboolean Lifelines::on_parent_poll(gpointer self) {
    auto* lifelines = static_cast<Lifelines*>(self);
    if (!process_alive(lifelines->parent_pid_))
        g_main_loop_quit(lifelines->loop_);
    return G_SOURCE_CONTINUE;
}

gboolean Lifelines::on_stdin(gint fd, GIOCondition, gpointer self) {
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    // Data read from stdin is discarded and only keeps the watch alive; a zero count (end of file)
    // or any other read error falls through and quits the loop.
    if (count > 0 || (count < 0 && (errno == EINTR || errno == EAGAIN)))
        return G_SOURCE_CONTINUE;
    g_main_loop_quit(static_cast<Lifelines*>(self)->loop_);
    return G_SOURCE_CONTINUE;
}

}  // namespace corvane::demo_origin

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "config/settings.h"
#include "host/application_context.h"
#include "host/context_thread.h"
#include "host/extension.h"
#include "host/invoke_key.h"

namespace corvane {

// Everything `run` assembles; the shipped shell uses shipped_assembly(), tests swap single parts to
// force a failure or serve test pages.
struct Assembly {
    RandomSource random = os_random_bytes;
    std::vector<std::shared_ptr<Extension>> extensions;
    ApplicationCommandHandler command_handler = [](const Call&, const Responder&) { return false; };
    std::function<Result<void>()> startup_hook = [] { return Result<void>(); };
    std::function<Result<ApplicationContext>()> build_context;
    std::size_t context_stack = kContextThreadStack;
    std::function<Result<void>(const WindowSettings&)> before_window_created;
    bool console_to_stdout = false;
    std::string trust_host;
    std::string trust_cert_pem;
};

Assembly shipped_assembly();

// The compiled-in context: settings, embedded web files and access policy.
Result<ApplicationContext> build_shipped_context();

// Assembles and runs; returns the process exit status (0, or 101 after a start-up failure whose
// message is on standard error).
int run_assembly(Assembly assembly, int argc, char** argv);

// The entry point's one call. On the desktop the link texts the system hands a starting process
// arrive as its arguments; nothing else is read from them.
[[noreturn]] void run(int argc, char** argv);

}  // namespace corvane

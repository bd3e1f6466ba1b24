/*
 * Starts the shell from an Assembly. It draws the per-run invoke key, moves the extensions into an
 * ExtensionList, builds the application context on a thread of its own, and hands all of this to
 * the GTK ShellHost, whose exit status it returns. A failure before the host exists prints one
 * message to standard error and ends with kFatalExitStatus. The assembly's parts are moved out as
 * they are used, so each part is used once.
 */
#include "app.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "host/fatal.h"
#include "platform/gtk/shell_host.h"

namespace corvane {
namespace {

// Flushes so the message is on standard error before the caller returns the fatal status and the
// process exits.
int fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    return kFatalExitStatus;
}

}  // namespace

int run_assembly(Assembly assembly, int argc, char** argv) {
    // Step 1: the builder draws the per-run invoke key.
    auto key = draw_invoke_key(assembly.random);
    if (!key)
        return fatal(fatal_text::random_source_failed(key.error()));

    // Steps 2 to 4: the shell's own additions.
    ExtensionList extensions;
    for (auto& extension : assembly.extensions)
        extensions.register_extension(std::move(extension));

    // Step 5: the application context, built on its own thread while this one waits.
    std::optional<Result<ApplicationContext>> built;
    // When build_context is missing, the result becomes an error rather than staying empty, so the
    // check below reports it with that text.
    auto thread = run_on_context_thread(
        [&] {
            if (assembly.build_context)
                built.emplace(assembly.build_context());
            else
                built.emplace(Err(std::string("no application context")));
        },
        assembly.context_stack);
    if (!thread)
        return fatal(fatal_text::thread_create_failed(thread.error()));
    // Two cases end here: a thread that never produced a result, reported with empty text, and a
    // build that failed. _Exit stops the process at once, without running exit handlers or
    // destructors.
    if (!built || !*built) {
        std::fprintf(stderr, "%s\n",
                     fatal_text::context_thread_report(built ? built->error() : "").c_str());
        std::fprintf(stderr, "%s\n", std::string(fatal_text::kContextPanicked).c_str());
        std::fflush(stderr);
        std::_Exit(kFatalExitStatus);
    }

    // Steps 6 to 15 belong to the host.
    gtk::HostConfig config;
    config.context = std::move(built->value());
    config.invoke_key = std::move(*key);
    config.extensions = std::move(extensions);
    config.command_handler = std::move(assembly.command_handler);
    config.startup_hook = std::move(assembly.startup_hook);
    config.before_window_created = std::move(assembly.before_window_created);
    config.console_to_stdout = assembly.console_to_stdout;
    config.trust_host = std::move(assembly.trust_host);
    config.trust_cert_pem = std::move(assembly.trust_cert_pem);
    gtk::ShellHost host(std::move(config));
    return host.run(argc, argv);
}

void run(int argc, char** argv) {
    // Never returns; the process exit status is whatever run_assembly produced.
    std::exit(run_assembly(shipped_assembly(), argc, argv));
}

}  // namespace corvane

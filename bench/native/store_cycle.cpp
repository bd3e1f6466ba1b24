// The shell's secure-store commands without the bridge: the same write, read and delete cycle as
// bench_libsecret_cycle and the bridge page, run through the command table and the Secret Service
// store in one small process. Prints the same result lines:
// "RESULT sequential cycle COUNT us-per-cycle-of-each-block..." then "RESULT done".
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "commands/secure_store_commands.h"
#include "platform/gtk/secret_service_store.h"

namespace {

bool run(corvane::CredentialStore& store, std::string_view command, corvane::Json arguments) {
    corvane::Call call;
    call.command = std::string(command);
    call.body = std::move(arguments);
    bool resolved = false;
    corvane::handle_secure_store_command(
        call,
        [&](corvane::Answer answer) {
            resolved = answer.resolved;
            if (!resolved)
                std::printf("RESULT error %s\n",
                            std::get<corvane::Json>(answer.value).dump().c_str());
        },
        store);
    return resolved;
}

bool cycle(corvane::CredentialStore& store, const std::string& value) {
    return run(store, corvane::secure_store_set_command,
               {{"key", "bench:cycle"}, {"value", value}}) &&
           run(store, corvane::secure_store_get_command, {{"key", "bench:cycle"}}) &&
           run(store, corvane::secure_store_remove_command, {{"key", "bench:cycle"}});
}

}  // namespace

int main(int argc, char** argv) {
    const int blocks = 10;
    const int cycles = std::max(argc > 1 ? std::atoi(argv[1]) : 100, blocks);
    const std::string value(40, 'v');
    corvane::gtk::SecretServiceStore store;
    for (int i = 0; i < 20; i++)
        if (!cycle(store, value))
            return 1;
    const int block_size = cycles / blocks;
    std::printf("RESULT sequential cycle %d", block_size * blocks);
    for (int b = 0; b < blocks; b++) {
        const gint64 started = g_get_monotonic_time();
        for (int i = 0; i < block_size; i++)
            if (!cycle(store, value))
                return 1;
        std::printf(" %.2f", static_cast<double>(g_get_monotonic_time() - started) / block_size);
    }
    std::printf("\nRESULT done\n");
    return 0;
}

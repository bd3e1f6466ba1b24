// The shell assembled as shipped, except for what a test asks to change: a part that fails, extra
// local pages, page console output on standard output, a known invoke key.
//   --fail-random | --fail-thread | --fail-context | --fail-window | --fail-startup-hook
//   --page NAME=FILE   serve FILE as shell://localhost/NAME (repeatable)
//   --start NAME       the window's start page (default index.html)
//   --console          page console messages go to standard output
//   --known-key        the invoke key is drawn from zero bytes, so tests can look for it
//   --grant COMMAND    also grant COMMAND to local pages of `main` (repeatable)
//   --                 the rest are links for the running shell
#include <brotli/encode.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app.h"
#include "assets/embedded_assets.h"

namespace {

using corvane::Err;
using corvane::Result;

// Brotli-compresses a page at quality 5 into a buffer sized for the worst case. size goes in as
// the buffer's capacity and comes back as the number of bytes written, so the resize trims the
// buffer to the compressed data.
std::vector<std::uint8_t> compress(const std::string& text) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

// Prints the reason to standard error and returns exit status 2, which main returns directly.
int usage(const char* message) {
    std::fprintf(stderr, "corvane-test-assembly: %s\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    corvane::Assembly assembly = corvane::shipped_assembly();
    // Registers every embedded asset first, so --page adds pages next to the shipped ones.
    auto table = std::make_shared<corvane::AssetTable>();
    for (std::string_view key : corvane::generated::embedded_asset_table().keys())
        table->add_static(std::string(key), *corvane::generated::embedded_asset_table().find(key));
    std::string start_page = "index.html";
    std::vector<std::string> extra_grants;
    std::vector<char*> passed{argv[0]};

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--fail-random") {
            assembly.random = [](std::span<std::uint8_t>) -> Result<void> {
                return Err(std::string("Operation not permitted (os error 1)"));
            };
        } else if (arg == "--fail-thread") {
            // Asks for a context stack of SIZE_MAX / 2 bytes, far beyond any real thread stack.
            assembly.context_stack = SIZE_MAX / 2;
        } else if (arg == "--fail-context") {
            assembly.build_context = []() -> Result<corvane::ApplicationContext> {
                return Err(std::string("the settings could not be built"));
            };
        } else if (arg == "--fail-window") {
            assembly.before_window_created = [](const corvane::WindowSettings&) -> Result<void> {
                return Err(std::string("the window system refused the window"));
            };
        } else if (arg == "--fail-startup-hook") {
            assembly.startup_hook = []() -> Result<void> {
                return Err(std::string("hook failed"));
            };
        } else if (arg == "--page" && i + 1 < argc) {
            std::string spec = argv[++i];
            auto equals = spec.find('=');
            if (equals == std::string::npos)
                return usage("--page takes NAME=FILE");
            std::ifstream file(spec.substr(equals + 1), std::ios::binary);
            if (!file)
                return usage("a --page file cannot be read");
            std::string text((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
            // NAME=FILE is split at the first '=', so the FILE path may itself contain '='. The
            // page is stored compressed under "/NAME": --page a.html=x gives "/a.html".
            table->add_owned("/" + spec.substr(0, equals), compress(text));
        } else if (arg == "--start" && i + 1 < argc) {
            start_page = argv[++i];
        } else if (arg == "--console") {
            assembly.console_to_stdout = true;
        } else if (arg == "--known-key") {
            // Both this and --fail-random replace assembly.random, so whichever comes last on the
            // command line wins.
            assembly.random = [](std::span<std::uint8_t> out) -> Result<void> {
                for (auto& byte : out)
                    byte = 0;
                return {};
            };
        } else if (arg == "--grant" && i + 1 < argc) {
            extra_grants.emplace_back(argv[++i]);
        } else if (arg == "--") {
            // Everything after "--" is passed on unread, even strings that look like options.
            for (++i; i < argc; ++i)
                passed.push_back(argv[i]);
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }

    // The wrapper below calls the shipped builder, so one must exist.
    if (!assembly.build_context)
        return usage("no context");
    auto shipped = assembly.build_context;
    // Wraps the shipped builder rather than replacing it, so the test changes only the assets,
    // grants and start page. context->assets gets only a raw pointer, and the captured shared
    // pointer keeps the asset table alive as long as this builder is held.
    assembly.build_context = [shipped, table, start_page,
                              extra_grants]() -> Result<corvane::ApplicationContext> {
        auto context = shipped();
        // A failing shipped builder, including --fail-context, returns its error unchanged.
        if (!context)
            return context;
        context->assets = table.get();
        if (!extra_grants.empty()) {
            // The shared policy is const, so its tables are copied, changed and wrapped in a new
            // policy. Assigning allowed[command] replaces any grants the shipped policy already
            // held for that command.
            corvane::AccessPolicyTables tables = context->policy->tables();
            for (const std::string& command : extra_grants)
                tables.allowed[command] = {corvane::CommandGrant{
                    corvane::CommandGrant::Context::local, {}, {"main"}, {}, std::nullopt}};
            context->policy = std::make_shared<const corvane::AccessPolicy>(std::move(tables));
        }
        // Only the first window's start URL changes, so the shipped settings must hold at least
        // one window.
        context->settings.windows.front().window.url = start_page;
        return context;
    };
    // A null entry ends the list as in argv, and the count passed excludes it.
    passed.push_back(nullptr);
    return corvane::run_assembly(std::move(assembly), static_cast<int>(passed.size() - 1),
                                 passed.data());
}

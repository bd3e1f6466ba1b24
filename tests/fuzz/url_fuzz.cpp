#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "url/url.h"

namespace {

using corvane::url::Url;

const Url& fixed_base(std::size_t index) {
    static const Url bases[] = {
        *corvane::url::parse("http://user:pass@example.org:81/dir/file?q#f"),
        *corvane::url::parse("file:///C:/dir/file"),
        *corvane::url::parse("file://host/share/x"),
        *corvane::url::parse("corva://callback/a/b?x"),
        *corvane::url::parse("sc:opaque?query"),
        *corvane::url::parse("shell://localhost"),
    };
    return bases[index % std::size(bases)];
}

[[noreturn]] void fail(const char* what, std::string_view first, std::string_view second) {
    std::fprintf(stderr, "%s\n  first:  %.*s\n  second: %.*s\n", what,
                 static_cast<int>(first.size()), first.data(), static_cast<int>(second.size()),
                 second.data());
    std::abort();
}

// Every parsed URL must serialize to text that parses back to the same serialization.
void check_round_trip(const Url& url) {
    const std::string href = url.href();
    auto again = corvane::url::parse(href);
    if (!again)
        fail("serialization does not parse", href, again.error());
    if (again->href() != href)
        fail("serialization changes on re-parse", href, again->href());
    // Accessors must not trip over anything the parser accepted.
    (void)url.origin();
    (void)url.host();
    (void)url.search();
    (void)url.hash();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    auto alone = corvane::url::parse(input);
    if (alone)
        check_round_trip(*alone);

    const std::size_t selector = size == 0 ? 0 : data[0];
    for (std::size_t i = 0; i < 2; ++i) {
        auto relative = corvane::url::parse(input, &fixed_base(selector + i));
        if (relative)
            check_round_trip(*relative);
    }

    // The input as a base, for the references a page most often resolves.
    if (alone) {
        for (const char* reference : {"x/../y?q#h", "//h/p", "?a", "#b", "/C|/z", "..", ""}) {
            auto relative = corvane::url::parse(reference, &*alone);
            if (relative)
                check_round_trip(*relative);
        }
    }
    return 0;
}

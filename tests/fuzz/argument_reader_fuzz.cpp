// Arbitrary body text (JSON, or raw bytes) and argument names through every method of the argument
// reader. It never crashes; what it reads is what the body holds; every failure is the full
// invalid-arguments text for that name and command, and every text is well-formed UTF-8.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/argument_reader.h"
#include "support/utf8.h"

namespace {

using namespace corvane;

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Names and command names in the shell are the program's own texts; keep them well-formed so that
// the texts made from them must be too.
std::string well_formed(std::string text) {
    while (!text.empty() && !is_well_formed_utf8(text))
        text.pop_back();
    return text;
}

void check_text(const std::string& text) {
    if (!is_well_formed_utf8(text))
        fail("a text is not well-formed UTF-8", text);
}

template <class T>
void check_failure(const Result<T>& result, const std::string& prefix) {
    if (result)
        return;
    check_text(result.error());
    if (result.error().compare(0, prefix.size(), prefix) != 0)
        fail("a failure is not the invalid-arguments text", result.error());
}

const Json* member(const Call& call, const std::string& name) {
    const Json* body = std::get_if<Json>(&call.body);
    if (!body || !body->is_object())
        return nullptr;
    const auto found = body->find(name);
    return found == body->end() ? nullptr : &*found;
}

void read_everything(const ArgumentReader& reader, const Call& call, const std::string& name) {
    const std::string prefix =
        "invalid args `" + name + "` for command `" + reader.command() + "`: ";
    const Json* present = member(call, name);

    const auto json = reader.json(name);
    check_failure(json, prefix);
    if (static_cast<bool>(json) != (present != nullptr && !name.empty()))
        fail("json() disagrees with the body about a member", name);
    if (json && *json != *present)
        fail("json() gave another value than the body holds", name);

    const auto text = reader.string(name);
    check_failure(text, prefix);
    if (text) {
        if (!present->is_string() || *text != present->get<std::string>())
            fail("string() gave another value than the body holds", name);
        check_text(*text);
    }

    const auto optional_text = reader.optional_string(name);
    check_failure(optional_text, prefix);
    const auto flag = reader.boolean(name);
    check_failure(flag, prefix);
    if (flag && !present->is_boolean())
        fail("boolean() accepted a non-boolean", name);
    const auto small = reader.u32(name);
    check_failure(small, prefix);
    const auto whole = reader.i64(name);
    check_failure(whole, prefix);
    const auto real = reader.f64(name);
    check_failure(real, prefix);
    if ((small || whole || real) && !present->is_number())
        fail("a number reader accepted a non-number", name);
    const auto optional_value = reader.optional_json(name);
    check_failure(optional_value, prefix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Call call;
    const bool raw_bytes = input.ConsumeIntegralInRange<int>(0, 5) == 0;
    const std::string command = well_formed(input.ConsumeRandomLengthString(40));
    std::vector<std::string> names;
    const int name_count = input.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < name_count; ++i)
        names.push_back(well_formed(input.ConsumeRandomLengthString(16)));
    const std::string body = input.ConsumeRemainingBytesAsString();

    if (raw_bytes) {
        call.body = Bytes(body.begin(), body.end());
    } else {
        Json parsed = Json::parse(body, nullptr, false);
        if (parsed.is_discarded())
            return 0;
        call.body = std::move(parsed);
        // The body's own member names are the names a page most likely meant.
        if (const Json& object = std::get<Json>(call.body); object.is_object())
            for (const auto& [name, value] : object.items()) {
                names.push_back(name);
                check_text(describe_json_type(value));
            }
    }
    names.emplace_back("key");
    names.emplace_back("");

    const ArgumentReader reader(call, command);
    for (const std::string& name : names)
        read_everything(reader, call, name);
    return 0;
}

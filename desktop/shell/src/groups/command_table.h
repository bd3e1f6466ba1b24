#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "bridge/argument_reader.h"
#include "bridge/dispatcher.h"
#include "support/result.h"

namespace corvane::gtk {

// A command group made of named handlers that answer at once. Each handler reads its arguments
// through the reader (whose texts carry the command part) and gives a JSON result or an error
// text; a handler added with `add_bytes` answers with raw bytes instead.
class CommandTable : public CommandGroup {
  public:
    using JsonHandler = std::function<Result<Json>(const Call&, const ArgumentReader&)>;
    using BytesHandler = std::function<Result<Bytes>(const Call&, const ArgumentReader&)>;

    bool handle(const GroupCall& call, Responder respond) override;

  protected:
    void add(std::string name, JsonHandler handler);
    void add_bytes(std::string name, BytesHandler handler);

  private:
    std::map<std::string, JsonHandler, std::less<>> json_commands_;
    std::map<std::string, BytesHandler, std::less<>> bytes_commands_;
};

// The unwrapped value of `result`, or return its error from the enclosing handler.
#define CORVANE_TRY(name, expression)      \
    auto name##_result = (expression);     \
    if (!name##_result)                    \
        return Err(name##_result.error()); \
    auto name = std::move(name##_result.value())

}  // namespace corvane::gtk

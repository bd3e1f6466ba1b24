/*
 * Reads named arguments out of a call body and turns every failure into the full invalid-arguments
 * text. json() is the single lookup behind every typed reader. convert() runs a per-type check on
 * its result and, when the check refuses the value, names it with describe_json_type, whose
 * floating-point text comes from format_float. The optional readers first decide presence on a
 * JSON object and only then call the required reader.
 */
#include "bridge/argument_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace corvane {
namespace {

// Writes a double in the shortest form that reads back equal. For example, 0.1 reads back exactly
// at one digit, giving "0.1". 5.0 prints as "5" and gains ".0". 1e20 gives "1e+20" and keeps its
// exponent. The 17-digit text stays if no trial reads back equal.
std::string format_float(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    std::ostringstream out;
    out.precision(17);
    out << value;
    std::string text = out.str();
    // Shortest form that reads back the same, and always visibly a floating-point number.
    for (int precision = 1; precision <= 17; ++precision) {
        std::ostringstream trial;
        trial.precision(precision);
        trial << value;
        // A rounded form may overflow (-1.5e308 at one digit is -2e+308): not a match, no throw.
        const std::string candidate = trial.str();
        double read_back = 0;
        const auto [end, error] =
            std::from_chars(candidate.data(), candidate.data() + candidate.size(), read_back);
        // Only a full read of the whole candidate counts, so text that parses partly is not taken
        // as a match.
        if (error == std::errc() && end == candidate.data() + candidate.size() &&
            read_back == value) {
            text = candidate;
            break;
        }
    }
    if (text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

}  // namespace

std::string describe_json_type(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_float:
            return "floating point `" + format_float(value.get<double>()) + "`";
        case Json::value_t::string:
            // Dumping the string adds quotes and escapes, so quotes and control characters in the
            // value are shown escaped.
            return "string " + Json(value.get<std::string>()).dump();
        case Json::value_t::array:
        // Binary values are described the same way as arrays.
        case Json::value_t::binary:
            return "sequence";
        case Json::value_t::object:
            return "map";
        // A discarded value falls through to "unknown value".
        case Json::value_t::discarded:
            break;
    }
    return "unknown value";
}

ArgumentReader::ArgumentReader(const Call& call, std::string command)
    : call_(call), command_(std::move(command)) {}

Result<Json> ArgumentReader::json(std::string_view name) const {
    auto invalid = [&](const std::string& reason) {
        return Err("invalid args `" + std::string(name) + "` for command `" + command_ +
                   "`: " + reason);
    };
    // An empty name is refused before the body is examined.
    if (name.empty())
        return invalid("command " + command_ +
                       " has an argument with no name with a non-optional value");
    if (std::holds_alternative<Bytes>(call_.body))
        return invalid("command " + command_ + " expected a value for key " + std::string(name) +
                       " but the IPC call used a bytes payload");
    const Json& body = std::get<Json>(call_.body);
    // A JSON body that is not an object has no keys, so every name is reported missing. A key that
    // is present with a null value is returned as null here.
    if (body.is_object()) {
        auto found = body.find(std::string(name));
        if (found != body.end())
            return *found;
    }
    return invalid("command " + command_ + " missing required key " + std::string(name));
}

Result<std::optional<Json>> ArgumentReader::optional_json(std::string_view name) const {
    // Absence is decided only for a JSON body: a body that is not an object, a missing key or a
    // null value all give no value. A bytes body falls through to json(), which rejects it, so an
    // optional argument of a bytes call is always an error.
    if (std::holds_alternative<Json>(call_.body)) {
        const Json& body = std::get<Json>(call_.body);
        if (!body.is_object())
            return std::optional<Json>{};
        auto found = body.find(std::string(name));
        if (found == body.end() || found->is_null())
            return std::optional<Json>{};
    }
    auto value = json(name);
    if (!value)
        return Err(value.error());
    return std::optional<Json>(std::move(value.value()));
}

namespace {

// The error of a failed lookup is passed on unchanged. A value the check refuses yields text such
// as "invalid type: integer `-1`, expected u32".
template <class T, class Check>
Result<T> convert(const ArgumentReader& reader, std::string_view name, const Result<Json>& value,
                  const char* expected, Check check) {
    if (!value)
        return Err(value.error());
    if (auto converted = check(*value))
        return *converted;
    return Err("invalid args `" + std::string(name) + "` for command `" + reader.command() +
               "`: invalid type: " + describe_json_type(*value) + ", expected " + expected);
}

}  // namespace

Result<std::string> ArgumentReader::string(std::string_view name) const {
    return convert<std::string>(*this, name, json(name), "a string",
                                [](const Json& v) -> std::optional<std::string> {
                                    if (v.is_string())
                                        return v.get<std::string>();
                                    return std::nullopt;
                                });
}

Result<std::optional<std::string>> ArgumentReader::optional_string(std::string_view name) const {
    auto present = optional_json(name);
    if (!present)
        return Err(present.error());
    if (!present->has_value())
        return std::optional<std::string>{};
    auto text = string(name);
    if (!text)
        return Err(text.error());
    return std::optional<std::string>(std::move(text.value()));
}

Result<bool> ArgumentReader::boolean(std::string_view name) const {
    return convert<bool>(*this, name, json(name), "a boolean",
                         [](const Json& v) -> std::optional<bool> {
                             if (v.is_boolean())
                                 return v.get<bool>();
                             return std::nullopt;
                         });
}

Result<std::uint32_t> ArgumentReader::u32(std::string_view name) const {
    return convert<std::uint32_t>(
        *this, name, json(name), "u32", [](const Json& v) -> std::optional<std::uint32_t> {
            // A non-negative integer may be held as either a signed or an unsigned JSON number, so
            // both kinds are range-checked. -1 and 4294967296 are refused, and so is 5.0, because
            // a float passes neither test.
            if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFFFFFFu)
                return static_cast<std::uint32_t>(v.get<std::uint64_t>());
            if (v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
                v.get<std::int64_t>() <= 0xFFFFFFFF)
                return static_cast<std::uint32_t>(v.get<std::int64_t>());
            return std::nullopt;
        });
}

Result<std::int64_t> ArgumentReader::i64(std::string_view name) const {
    return convert<std::int64_t>(
        *this, name, json(name), "i64", [](const Json& v) -> std::optional<std::int64_t> {
            if (v.is_number_integer())
                return v.get<std::int64_t>();
            // Unsigned values above the largest int64 are refused rather than converted.
            if (v.is_number_unsigned() &&
                v.get<std::uint64_t>() <=
                    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(v.get<std::uint64_t>());
            return std::nullopt;
        });
}

Result<double> ArgumentReader::f64(std::string_view name) const {
    return convert<double>(*this, name, json(name), "f64",
                           [](const Json& v) -> std::optional<double> {
                               // Any number is accepted, and integers are converted to double, so
                               // very large integers can lose precision.
                               if (v.is_number())
                                   return v.get<double>();
                               return std::nullopt;
                           });
}

}  // namespace corvane

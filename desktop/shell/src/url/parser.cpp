/*
 * Parses URL strings, optionally against a base Url, into Url values. parse decodes and trims the
 * input with preprocess. Parser::run then hands one code point at a time, with kEof past the end,
 * to the handler for the current State. Handlers switch states and move pointer_ back to reread a
 * code point or forward to skip one. They collect text in buffer_ until a delimiter ends the
 * scheme, credentials, host, port or path segment. Host text goes to parse_host, and Parser writes
 * the Url's fields directly.
 */
#include <cstddef>
#include <string>

#include "url/host.h"
#include "url/percent_encoding.h"
#include "url/scheme.h"
#include "url/url.h"
#include "support/utf8.h"

namespace corvane::url {
namespace {

// Lies outside the Unicode range, so it cannot collide with any decoded code point.
constexpr char32_t kEof = 0xFFFFFFFF;

enum class State {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
};

bool is_ascii_alpha(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char32_t c) {
    return c >= '0' && c <= '9';
}
char32_t to_ascii_lower(char32_t c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<char>(to_ascii_lower(static_cast<unsigned char>(text[i]))) != lower[i])
            return false;
    }
    return true;
}

// Dot segments also match their percent-encoded forms case-insensitively, so "%2E" counts as ".".
bool is_single_dot_segment(std::string_view segment) {
    return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") ||
           equals_ignoring_ascii_case(segment, "%2e.") ||
           equals_ignoring_ascii_case(segment, "%2e%2e");
}

// "C:" or "C|"; the normalized form allows only ':'.
bool is_windows_drive_letter(std::string_view text, bool normalized = false) {
    return text.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(text[0])) &&
           (text[1] == ':' || (!normalized && text[1] == '|'));
}

// A drive letter counts only when followed by the end, a slash, a backslash, '?' or '#', so "C:x"
// stays an ordinary segment.
bool starts_with_windows_drive_letter(std::u32string_view text) {
    if (text.size() < 2 || !is_ascii_alpha(text[0]) || (text[1] != ':' && text[1] != '|'))
        return false;
    if (text.size() == 2)
        return true;
    const char32_t third = text[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

// Counts the bytes that are not 80..BF continuation bytes. buffer_ is built with append_utf8, so
// this matches the code points appended and lets authority rewind pointer_, which indexes code
// points.
std::size_t code_point_count(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// Tabs and newlines vanish anywhere; C0 controls and spaces go only at the ends.
std::u32string preprocess(std::string_view input) {
    std::u32string decoded = decode_utf8(input);
    std::size_t begin = 0;
    std::size_t end = decoded.size();
    // Every code point at or below 0x20 is trimmed from both ends, which covers the C0 controls
    // and the space.
    while (begin < end && decoded[begin] <= 0x20)
        ++begin;
    while (end > begin && decoded[end - 1] <= 0x20)
        --end;
    std::u32string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const char32_t c = decoded[i];
        if (c != '\t' && c != '\n' && c != '\r')
            out.push_back(c);
    }
    return out;
}

}  // namespace

// The basic URL parser: one pass over the code points of the input, as a state machine.
class Parser {
  public:
    Parser(std::u32string input, const Url* base) : input_(std::move(input)), base_(base) {}

    Result<Url> run() {
        const auto end = static_cast<std::ptrdiff_t>(input_.size());
        // The position at end is dispatched once as kEof before the loop stops. A handler that
        // steps pointer_ back at kEof makes kEof go to the next state as well. Setting pointer_ to
        // -1 restarts at index 0 after the ++.
        for (;; ++pointer_) {
            auto step = dispatch(at(pointer_));
            if (!step)
                return Err{std::move(step).error()};
            if (pointer_ >= end)
                break;
        }
        return std::move(url_);
    }

  private:
    using Step = Result<void>;

    char32_t at(std::ptrdiff_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= input_.size())
            return kEof;
        return input_[static_cast<std::size_t>(index)];
    }
    // Code points after the current one; empty at or past the end.
    std::u32string_view remaining() const {
        const auto next = static_cast<std::size_t>(pointer_ + 1);
        if (next >= input_.size())
            return {};
        return std::u32string_view(input_).substr(next);
    }
    // Code points from the current one on; empty when pointer_ is -1 or past the end.
    std::u32string_view from_pointer() const {
        const auto here = static_cast<std::size_t>(pointer_);
        if (pointer_ < 0 || here >= input_.size())
            return {};
        return std::u32string_view(input_).substr(here);
    }
    bool special() const { return is_special_; }
    // Backslash counts as a slash only for special schemes.
    bool is_slash(char32_t c) const { return c == '/' || (is_special_ && c == '\\'); }

    void set_scheme(std::string scheme) {
        url_.scheme_ = std::move(scheme);
        is_special_ = is_special_scheme(url_.scheme_);
    }

    // A file URL whose only segment is a normalized drive letter keeps it, so ".." cannot climb
    // above "C:".
    void shorten_path() {
        auto& path = url_.path_;
        if (url_.scheme_ == "file" && path.size() == 1 && is_windows_drive_letter(path[0], true))
            return;
        if (!path.empty())
            path.pop_back();
    }

    // Reached only with a non-null base_, since relative and special_relative_or_authority are
    // entered only after a base check.
    void copy_authority_from_base() {
        url_.username_ = base_->username_;
        url_.password_ = base_->password_;
        url_.host_ = base_->host_;
        url_.port_ = base_->port_;
    }

    // An engaged empty string records that a '?' was seen, unlike a reset query, which means there
    // is none.
    void start_query(State next = State::kQuery) {
        url_.query_ = std::string();
        state_ = next;
    }
    void start_fragment() {
        url_.fragment_ = std::string();
        state_ = State::kFragment;
    }

    Step dispatch(char32_t c) {
        switch (state_) {
            case State::kSchemeStart:
                return scheme_start(c);
            case State::kScheme:
                return scheme(c);
            case State::kNoScheme:
                return no_scheme(c);
            case State::kSpecialRelativeOrAuthority:
                return special_relative_or_authority(c);
            case State::kPathOrAuthority:
                return path_or_authority(c);
            case State::kRelative:
                return relative(c);
            case State::kRelativeSlash:
                return relative_slash(c);
            case State::kSpecialAuthoritySlashes:
                return special_authority_slashes(c);
            case State::kSpecialAuthorityIgnoreSlashes:
                return special_authority_ignore_slashes(c);
            case State::kAuthority:
                return authority(c);
            case State::kHost:
                return host(c);
            case State::kPort:
                return port(c);
            case State::kFile:
                return file(c);
            case State::kFileSlash:
                return file_slash(c);
            case State::kFileHost:
                return file_host(c);
            case State::kPathStart:
                return path_start(c);
            case State::kPath:
                return path(c);
            case State::kOpaquePath:
                return opaque_path(c);
            case State::kQuery:
                return query(c);
            case State::kFragment:
                return fragment(c);
        }
        return Err{"unreachable parser state"};
    }

    Step scheme_start(char32_t c) {
        if (is_ascii_alpha(c)) {
            buffer_.push_back(static_cast<char>(to_ascii_lower(c)));
            state_ = State::kScheme;
        } else {
            state_ = State::kNoScheme;
            // Stepping back makes no_scheme see this same code point.
            --pointer_;
        }
        return {};
    }

    Step scheme(char32_t c) {
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
            buffer_.push_back(static_cast<char>(to_ascii_lower(c)));
            return {};
        }
        if (c != ':') {
            // Not a scheme after all: read the whole input again as a relative reference.
            buffer_.clear();
            state_ = State::kNoScheme;
            // Set to -1 because run increments pointer_ before the next dispatch.
            pointer_ = -1;
            return {};
        }
        set_scheme(std::move(buffer_));
        buffer_.clear();
        if (url_.scheme_ == "file") {
            state_ = State::kFile;
        } else if (special() && base_ != nullptr && base_->scheme_ == url_.scheme_) {
            state_ = State::kSpecialRelativeOrAuthority;
        } else if (special()) {
            state_ = State::kSpecialAuthoritySlashes;
        } else if (!remaining().empty() && remaining().front() == '/') {
            state_ = State::kPathOrAuthority;
            ++pointer_;
        } else {
            url_.has_opaque_path_ = true;
            state_ = State::kOpaquePath;
        }
        return {};
    }

    Step no_scheme(char32_t c) {
        // Against a base with an opaque path, only a fragment-only reference such as "#x" can
        // resolve.
        if (base_ == nullptr || (base_->has_opaque_path_ && c != '#'))
            return Err{"relative URL without a usable base"};
        if (base_->has_opaque_path_) {
            set_scheme(base_->scheme_);
            url_.has_opaque_path_ = true;
            url_.opaque_path_ = base_->opaque_path_;
            url_.query_ = base_->query_;
            // The '#' is consumed here, and the fragment fills from the next code point.
            start_fragment();
        } else if (base_->scheme_ != "file") {
            state_ = State::kRelative;
            --pointer_;
        } else {
            state_ = State::kFile;
            --pointer_;
        }
        return {};
    }

    Step special_relative_or_authority(char32_t c) {
        // Two slashes mean an authority follows, and the second slash is skipped through
        // ++pointer_.
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
            state_ = State::kSpecialAuthorityIgnoreSlashes;
            ++pointer_;
        } else {
            state_ = State::kRelative;
            --pointer_;
        }
        return {};
    }

    Step path_or_authority(char32_t c) {
        if (c == '/') {
            state_ = State::kAuthority;
        } else {
            state_ = State::kPath;
            --pointer_;
        }
        return {};
    }

    Step relative(char32_t c) {
        set_scheme(base_->scheme_);
        if (is_slash(c)) {
            state_ = State::kRelativeSlash;
            return {};
        }
        // Whatever the input leaves out comes from the base. A path segment drops the base query
        // and last segment, so "c" against "/a/b" gives "/a/c".
        copy_authority_from_base();
        url_.path_ = base_->path_;
        url_.query_ = base_->query_;
        if (c == '?') {
            start_query();
        } else if (c == '#') {
            start_fragment();
        } else if (c != kEof) {
            url_.query_.reset();
            shorten_path();
            state_ = State::kPath;
            --pointer_;
        }
        return {};
    }

    Step relative_slash(char32_t c) {
        if (special() && (c == '/' || c == '\\')) {
            state_ = State::kSpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
            state_ = State::kAuthority;
        } else {
            // A single slash keeps the base authority but starts a fresh, empty path.
            copy_authority_from_base();
            state_ = State::kPath;
            --pointer_;
        }
        return {};
    }

    Step special_authority_slashes(char32_t c) {
        state_ = State::kSpecialAuthorityIgnoreSlashes;
        // Goes to the ignore-slashes state either way. When "//" is absent, c is reread there, so
        // "http:example.com" still reaches the authority.
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
            ++pointer_;
        } else {
            --pointer_;
        }
        return {};
    }

    Step special_authority_ignore_slashes(char32_t c) {
        // Any number of slashes and backslashes is skipped.
        if (c != '/' && c != '\\') {
            state_ = State::kAuthority;
            --pointer_;
        }
        return {};
    }

    Step authority(char32_t c) {
        if (c == '@') {
            // Each '@' turns the text collected since the last one into credentials. A repeated
            // '@' is kept by prefixing "%40" to that text.
            if (at_sign_seen_)
                buffer_.insert(0, "%40");
            at_sign_seen_ = true;
            std::string_view rest = buffer_;
            if (!password_token_seen_) {
                // Only the first ':' across all credential text separates the username from the
                // password. Later colons stay in the password.
                const std::size_t colon = rest.find(':');
                url_.username_ += percent_encode(rest.substr(0, colon), EncodeSet::kUserinfo);
                rest =
                    colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
                password_token_seen_ = colon != std::string_view::npos;
            }
            url_.password_ += percent_encode(rest, EncodeSet::kUserinfo);
            buffer_.clear();
            return {};
        }
        if (c == kEof || is_slash(c) || c == '?' || c == '#') {
            // "user@" followed directly by a delimiter is refused.
            if (at_sign_seen_ && buffer_.empty())
                return Err{"credentials without a host"};
            // Rewinds over the buffered code points plus the delimiter, so after run's ++ the host
            // state rereads only the text following the last '@'.
            pointer_ -= static_cast<std::ptrdiff_t>(code_point_count(buffer_) + 1);
            buffer_.clear();
            state_ = State::kHost;
            return {};
        }
        append_utf8(buffer_, c);
        return {};
    }

    Step set_host_from_buffer() {
        // Non-special URLs get opaque hosts.
        auto parsed = parse_host(buffer_, !special());
        if (!parsed)
            return Err{std::move(parsed).error()};
        url_.host_ = std::move(*parsed);
        buffer_.clear();
        return {};
    }

    Step host(char32_t c) {
        // A ':' inside brackets belongs to an IPv6 address, so only a colon outside them starts
        // the port.
        if (c == ':' && !inside_brackets_) {
            if (buffer_.empty())
                return Err{"port without a host"};
            state_ = State::kPort;
            return set_host_from_buffer();
        }
        if (c == kEof || is_slash(c) || c == '?' || c == '#') {
            // The delimiter is handed back so path_start sees it.
            --pointer_;
            if (special() && buffer_.empty())
                return Err{"missing host"};
            state_ = State::kPathStart;
            return set_host_from_buffer();
        }
        if (c == '[')
            inside_brackets_ = true;
        if (c == ']')
            inside_brackets_ = false;
        append_utf8(buffer_, c);
        return {};
    }

    Step port(char32_t c) {
        if (is_ascii_digit(c)) {
            buffer_.push_back(static_cast<char>(c));
            return {};
        }
        if (c == kEof || is_slash(c) || c == '?' || c == '#') {
            if (!buffer_.empty()) {
                unsigned long value = 0;
                for (char digit : buffer_) {
                    value = value * 10 + static_cast<unsigned long>(digit - '0');
                    // Checked after each digit, so a long run of digits stops at the first value
                    // above 65535 instead of overflowing.
                    if (value > 65535)
                        return Err{"port out of range"};
                }
                const auto number = static_cast<std::uint16_t>(value);
                if (default_port(url_.scheme_) == number) {
                    url_.port_.reset();
                } else {
                    url_.port_ = number;
                }
                buffer_.clear();
            }
            state_ = State::kPathStart;
            --pointer_;
            return {};
        }
        // Any other code point, such as a letter, fails the whole parse.
        return Err{"invalid port"};
    }

    Step file(char32_t c) {
        set_scheme("file");
        // The host is reset to empty first. With a file base, the omitted parts are copied from
        // it, and a drive letter at the pointer replaces the base path instead of resolving under
        // it.
        url_.host_ = Host{};
        if (c == '/' || c == '\\') {
            state_ = State::kFileSlash;
            return {};
        }
        if (base_ != nullptr && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            url_.path_ = base_->path_;
            url_.query_ = base_->query_;
            if (c == '?') {
                start_query();
            } else if (c == '#') {
                start_fragment();
            } else if (c != kEof) {
                url_.query_.reset();
                if (!starts_with_windows_drive_letter(from_pointer())) {
                    shorten_path();
                } else {
                    url_.path_.clear();
                }
                state_ = State::kPath;
                --pointer_;
            }
            return {};
        }
        // Without a file base, the input is a path from the start.
        state_ = State::kPath;
        --pointer_;
        return {};
    }

    Step file_slash(char32_t c) {
        if (c == '/' || c == '\\') {
            state_ = State::kFileHost;
            return {};
        }
        if (base_ != nullptr && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            // "/x" against a file base whose first segment is a drive letter keeps that drive,
            // unless the input names its own drive.
            if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path_.empty() &&
                is_windows_drive_letter(base_->path_[0], true))
                url_.path_.push_back(base_->path_[0]);
        }
        state_ = State::kPath;
        --pointer_;
        return {};
    }

    Step file_host(char32_t c) {
        if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
            append_utf8(buffer_, c);
            return {};
        }
        // The delimiter is handed back in every case below, so the next state sees it.
        --pointer_;
        if (is_windows_drive_letter(buffer_)) {
            // "file://C:/" names a drive, not a host: the buffer becomes the first segment.
            state_ = State::kPath;
            return {};
        }
        if (buffer_.empty()) {
            url_.host_ = Host{};
            state_ = State::kPathStart;
            return {};
        }
        auto parsed = parse_host(buffer_, !special());
        if (!parsed)
            return Err{std::move(parsed).error()};
        // Compared after parse_host, so the mapped form of the host is what is tested.
        if (parsed->text == "localhost")
            parsed.value() = Host{};
        url_.host_ = std::move(*parsed);
        buffer_.clear();
        state_ = State::kPathStart;
        return {};
    }

    Step path_start(char32_t c) {
        // Special URLs consume one leading slash or backslash and reread anything else in the path
        // state. Other URLs also route an immediate '?' or '#', and leave the path empty at kEof.
        if (special()) {
            state_ = State::kPath;
            if (c != '/' && c != '\\')
                --pointer_;
        } else if (c == '?') {
            start_query();
        } else if (c == '#') {
            start_fragment();
        } else if (c != kEof) {
            state_ = State::kPath;
            if (c != '/')
                --pointer_;
        }
        return {};
    }

    Step path(char32_t c) {
        if (!(c == kEof || is_slash(c) || c == '?' || c == '#')) {
            // Code points other than delimiters are percent-encoded into the current segment.
            append_percent_encoded(buffer_, c, EncodeSet::kPath);
            return {};
        }
        auto& segments = url_.path_;
        // ".." pops the last segment and "." is dropped. Either adds an empty segment when it ends
        // the path, so "/a/b/.." gives segments "a" and "".
        if (is_double_dot_segment(buffer_)) {
            shorten_path();
            if (!is_slash(c))
                segments.emplace_back();
        } else if (is_single_dot_segment(buffer_)) {
            if (!is_slash(c))
                segments.emplace_back();
        } else {
            // The first segment of a file path has "C|" normalized to "C:".
            if (url_.scheme_ == "file" && segments.empty() && is_windows_drive_letter(buffer_))
                buffer_[1] = ':';
            // An empty buffer still makes a segment, so "a//b" keeps an empty middle segment.
            segments.push_back(std::move(buffer_));
        }
        buffer_.clear();
        if (c == '?')
            start_query();
        if (c == '#')
            start_fragment();
        return {};
    }

    Step opaque_path(char32_t c) {
        if (c == '?') {
            start_query();
        } else if (c == '#') {
            start_fragment();
        } else if (c == ' ') {
            // A space right before the query or fragment is escaped so that it survives
            // re-parsing when those parts are later dropped.
            const auto rest = remaining();
            const bool before_suffix =
                !rest.empty() && (rest.front() == '?' || rest.front() == '#');
            url_.opaque_path_ += before_suffix ? "%20" : " ";
        } else if (c != kEof) {
            // Other code points are escaped only by the C0-control set.
            append_percent_encoded(url_.opaque_path_, c, EncodeSet::kC0Control);
        }
        return {};
    }

    Step query(char32_t c) {
        if (c == '#') {
            start_fragment();
        } else if (c != kEof) {
            // Special and non-special schemes use different query encode sets.
            append_percent_encoded(*url_.query_, c,
                                   special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        }
        return {};
    }

    Step fragment(char32_t c) {
        if (c != kEof)
            append_percent_encoded(*url_.fragment_, c, EncodeSet::kFragment);
        return {};
    }

    std::u32string input_;
    const Url* base_;
    Url url_;
    State state_ = State::kSchemeStart;
    // Signed because handlers step it to -1.
    std::ptrdiff_t pointer_ = 0;
    // Holds the UTF-8 text collected in the current state, whether scheme, credentials, host, port
    // digits or path segment. It is cleared once that text is consumed.
    std::string buffer_;
    bool is_special_ = false;
    // Persists across '@' signs, so the username and password split is decided only once.
    bool at_sign_seen_ = false;
    // Set while between '[' and ']', so colons of an IPv6 address do not start the port.
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
};

Result<Url> parse(std::string_view input, const Url* base) {
    // With a null base only absolute URLs parse, since no_scheme then fails.
    return Parser(preprocess(input), base).run();
}

}  // namespace corvane::url

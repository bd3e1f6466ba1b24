/*
 * Translates an accelerator written as plus-separated words, such as "CmdOrCtrl+Shift+K", into GTK
 * accelerator text such as "<Primary><Shift>k". toolkit_accelerator splits the text and maps each
 * leading word through modifier and the last word through key_name. It then has
 * gtk_accelerator_parse check the result, so text that GTK cannot read is rejected as well.
 */
#include "groups/accelerator.h"

#include <gtk/gtk.h>

#include <array>
#include <optional>
#include <utility>

namespace corvane::gtk {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // g_ascii_tolower changes only ASCII letters, so other bytes, including UTF-8 sequences, pass
    // through unchanged.
    for (char& c : out)
        c = g_ascii_tolower(c);
    return out;
}

std::optional<std::string_view> modifier(const std::string& word) {
    // Several spellings share one GTK modifier: cmd, command and cmdorctrl all give <Primary>, and
    // altgr is treated as plain alt.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kModifiers = {{
        {"cmdorctrl", "<Primary>"},
        {"commandorcontrol", "<Primary>"},
        {"cmd", "<Primary>"},
        {"command", "<Primary>"},
        {"ctrl", "<Control>"},
        {"control", "<Control>"},
        {"alt", "<Alt>"},
        {"option", "<Alt>"},
        {"altgr", "<Alt>"},
        {"shift", "<Shift>"},
        {"super", "<Super>"},
        {"meta", "<Super>"},
    }};
    for (const auto& [name, toolkit] : kModifiers)
        if (name == word)
            return toolkit;
    return std::nullopt;
}

std::optional<std::string> key_name(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kKeys = {{
        {"plus", "plus"},
        {"space", "space"},
        {"tab", "Tab"},
        {"backspace", "BackSpace"},
        {"delete", "Delete"},
        {"insert", "Insert"},
        {"enter", "Return"},
        {"return", "Return"},
        {"escape", "Escape"},
        {"esc", "Escape"},
        {"up", "Up"},
        {"down", "Down"},
        {"left", "Left"},
        {"right", "Right"},
        {"home", "Home"},
        {"end", "End"},
        {"pageup", "Page_Up"},
        {"pagedown", "Page_Down"},
        {"printscreen", "Print"},
        {"minus", "minus"},
        {"comma", "comma"},
        {"period", "period"},
    }};
    // A single character skips the table. Letters and digits are lowercased, and any other byte is
    // taken as that code point and named by GDK, e.g. "+" becomes "plus". A byte with no keyval
    // name is rejected.
    if (key.size() == 1) {
        const char c = key.front();
        if (g_ascii_isalnum(c))
            return std::string(1, g_ascii_tolower(c));
        const guint keyval =
            gdk_unicode_to_keyval(static_cast<guint32>(static_cast<unsigned char>(c)));
        if (const char* name = gdk_keyval_name(keyval))
            return std::string(name);
        return std::nullopt;
    }
    const std::string word = lower(key);
    for (const auto& [name, toolkit] : kKeys)
        if (name == word)
            return std::string(toolkit);
    // Function keys F1 to F24 are accepted in either case, e.g. "f12" gives "F12", while "f0" and
    // "f25" are rejected; the size limit keeps stoi within range.
    if (word.size() >= 2 && word.size() <= 3 && word.front() == 'f') {
        const std::string digits = word.substr(1);
        if (digits.find_first_not_of("0123456789") == std::string::npos) {
            const int number = std::stoi(digits);
            if (number >= 1 && number <= 24)
                return "F" + digits;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<std::string> toolkit_accelerator(std::string_view accelerator) {
    auto invalid = [&] { return Err("invalid accelerator `" + std::string(accelerator) + "`"); };
    std::string modifiers;
    std::string_view rest = accelerator;
    std::optional<std::string> key;
    while (!rest.empty()) {
        std::size_t plus = rest.find('+');
        // A trailing "+" after a separator is the plus key itself ("Ctrl++").
        if (plus == 0 && rest.size() == 1)
            plus = std::string_view::npos;
        const std::string_view part = rest.substr(0, plus);
        rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
        // Empty parts come from doubled or leading separators, e.g. "Ctrl++A" or "+A".
        if (part.empty())
            return invalid();
        // A word counts as a modifier only when more text follows, so a lone "Shift" is tried as a
        // key name and rejected.
        if (auto mod = modifier(lower(part)); mod && !rest.empty()) {
            modifiers += *mod;
            continue;
        }
        // A non-modifier word must be the last one, so "A+Ctrl" is rejected.
        if (key || !rest.empty())
            return invalid();
        key = key_name(part);
        if (!key)
            return invalid();
    }
    if (!key)
        return invalid();
    std::string toolkit = modifiers + *key;
    guint keyval = 0;
    GdkModifierType mods = static_cast<GdkModifierType>(0);
    gtk_accelerator_parse(toolkit.c_str(), &keyval, &mods);
    // GDK leaves keyval at 0 when it cannot parse the text, which catches key names it does not
    // know.
    if (keyval == 0)
        return invalid();
    return toolkit;
}

}  // namespace corvane::gtk

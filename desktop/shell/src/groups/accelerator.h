#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace corvane::gtk {

// Turns a shortcut such as "CmdOrCtrl+Shift+K" or "Alt+F4" into the toolkit's form
// ("<Primary><Shift>k"). Cmd/Command/CmdOrCtrl/CommandOrControl are the primary modifier (Ctrl
// here); Ctrl/Control, Alt/Option, Shift and Super/Meta name the others. The key is one
// character or a key name (F1-F24, Enter, Tab, Space, Escape, Up, PageDown, Plus, ...).
Result<std::string> toolkit_accelerator(std::string_view accelerator);

}  // namespace corvane::gtk

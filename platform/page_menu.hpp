#pragma once
// Which entries of the web view's own context menu stay: a desktop window has no page history,
// so only the editing entries (cut, copy, paste, select all, spelling, input methods) are kept,
// with a separator only between two kept groups. Plain C++: the GTK side classifies the entries.
#include <vector>

namespace platform {

enum class MenuEntry { kEditing, kSeparator, kOther };

// One flag per entry, in order: whether it stays. No entry stays when no editing entry is there.
std::vector<bool> kept_menu_entries(const std::vector<MenuEntry>& entries);

}  // namespace platform

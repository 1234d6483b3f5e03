#include "platform/page_menu.hpp"

#include <cstddef>

namespace platform {

std::vector<bool> kept_menu_entries(const std::vector<MenuEntry>& entries) {
  std::vector<bool> kept(entries.size(), false);
  // A separator is kept only once an editing entry follows it after an earlier kept one.
  bool any_kept = false;
  long pending_separator = -1;
  for (std::size_t i = 0; i < entries.size(); i++) {
    switch (entries[i]) {
      case MenuEntry::kEditing:
        if (pending_separator >= 0) kept[static_cast<std::size_t>(pending_separator)] = true;
        pending_separator = -1;
        kept[i] = true;
        any_kept = true;
        break;
      case MenuEntry::kSeparator:
        if (any_kept && pending_separator < 0) pending_separator = static_cast<long>(i);
        break;
      case MenuEntry::kOther:
        break;
    }
  }
  return kept;
}

}  // namespace platform

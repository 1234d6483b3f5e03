// Any text either reads as notes that survive a write and a second read, or fails with a message.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/commands/note.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto notes = quorvane::parse_note_list(text);
  if (!notes) {
    if (notes.error().find(" at line ") == std::string::npos) std::abort();
    return 0;
  }
  auto again = quorvane::parse_note_list(quorvane::note_list_to_json(notes.value()));
  if (!again || again.value() != notes.value()) std::abort();
  return 0;
}

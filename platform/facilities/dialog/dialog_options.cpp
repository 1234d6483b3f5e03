/*
 * Turns the page's dialog arguments into plain option values. Open and save share one reader that
 * fills the title, flags, default path and filters, and save then forces a single-file, non-folder
 * choice. Each filter extension becomes a case-insensitive glob through extension_pattern. Message
 * options come from the top level, and pressed_label turns a pressed button back into answer text.
 */
#include "platform/facilities/dialog/dialog_options.hpp"

#include <cctype>

#include "platform/args.hpp"

namespace platform {

namespace {

std::string text_member(const Json& object, const char* key) {
  return CommandArgs::optional_text(object, key).value_or("");
}

bool flag_member(const Json& object, const char* key) { return CommandArgs::optional_flag(object, key); }

FileDialogOptions file_options(const Json& args, const char* file_title, const char* folder_title) {
  // A missing "options" member, or a non-object argument, reads as an empty object, so every field
  // falls back to its default.
  const Json options = args.is_object() && args.contains("options") ? args["options"] : Json::object();
  FileDialogOptions out;
  out.multiple = flag_member(options, "multiple");
  out.directory = flag_member(options, "directory");
  out.title = text_member(options, "title");
  // With no title from the page, the title follows the directory flag: the folder title for a
  // folder dialog, else the file title.
  if (out.title.empty()) out.title = out.directory ? folder_title : file_title;
  if (auto d = text_member(options, "defaultPath"); !d.empty()) out.default_path = d;
  if (options.is_object() && options.contains("filters") && options["filters"].is_array()) {
    for (const Json& f : options["filters"]) {
      DialogFilter filter;
      filter.name = text_member(f, "name");
      if (f.is_object() && f.contains("extensions") && f["extensions"].is_array()) {
        // Non-string and empty extensions are skipped, and "png" and ".png" give the same glob.
        for (const Json& e : f["extensions"])
          if (e.is_string() && !e.get<std::string>().empty()) filter.patterns.push_back(extension_pattern(e));
      }
      // A filter with no usable extension is dropped entirely. One that has patterns but no name
      // is named after its first pattern, e.g. "*.[pP][nN][gG]".
      if (filter.patterns.empty()) continue;
      if (filter.name.empty()) filter.name = filter.patterns.front();
      out.filters.push_back(std::move(filter));
    }
  }
  return out;
}

}  // namespace

std::string extension_pattern(const std::string& extension) {
  std::string ext = extension;
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  // A single leading dot is stripped first, so "", "." and "*" all become "*", which matches any
  // file.
  if (ext == "*" || ext.empty()) return "*";
  std::string pattern = "*.";
  for (unsigned char c : ext) {
    // Each letter becomes a bracket holding both cases, so "Jpg" gives "*.[jJ][pP][gG]". Digits
    // and other characters pass through unchanged.
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += char(std::tolower(c));
      pattern += char(std::toupper(c));
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?') {
      // Glob characters from the page are taken literally.
      pattern += '[';
      pattern += char(c);
      pattern += ']';
    } else {
      pattern += char(c);
    }
  }
  return pattern;
}

FileDialogOptions open_dialog_options(const Json& args) {
  return file_options(args, "Open File", "Open Folder");
}

FileDialogOptions save_dialog_options(const Json& args) {
  // Both default titles are "Save File", since folder choice is turned off just below.
  FileDialogOptions o = file_options(args, "Save File", "Save File");
  o.multiple = false;
  o.directory = false;
  return o;
}

MessageOptions message_options(const Json& args, MessageButtons buttons) {
  MessageOptions out;
  out.buttons = buttons;
  if (!args.is_object()) return out;
  // A non-string message is shown as its JSON text, so 42 becomes "42" and an object becomes its
  // serialised form.
  if (args.contains("message")) out.message = args["message"].is_string() ? args["message"].get<std::string>()
                                                                          : args["message"].dump();
  out.title = text_member(args, "title");
  const std::string kind = text_member(args, "kind");
  // Any other kind, including none, keeps the default "info".
  if (kind == "warning" || kind == "error") out.kind = kind;
  const std::string b = text_member(args, "buttons");
  // An unknown or missing buttons string keeps the default passed in by the caller for this
  // command.
  if (b == "OkCancel") out.buttons = MessageButtons::OkCancel;
  if (b == "YesNo") out.buttons = MessageButtons::YesNo;
  if (b == "YesNoCancel") out.buttons = MessageButtons::YesNoCancel;
  if (b == "Ok") out.buttons = MessageButtons::Ok;
  return out;
}

std::string pressed_label(PressedButton pressed) {
  switch (pressed) {
    case PressedButton::Ok: return "Ok";
    case PressedButton::Cancel: return "Cancel";
    case PressedButton::Yes: return "Yes";
    case PressedButton::No: return "No";
  }
  // Reached only for a value outside the four enumerators, which answers as a cancel.
  return "Cancel";
}

}  // namespace platform

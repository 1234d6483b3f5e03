#pragma once
// The page's dialog options, read into plain values before any GTK call.
#include <optional>
#include <string>
#include <vector>

#include "platform/invocation.hpp"

namespace platform {

struct DialogFilter {
  std::string name;
  std::vector<std::string> patterns;  // glob patterns for the file chooser
};

struct FileDialogOptions {
  std::string title;
  bool multiple = false;
  bool directory = false;
  std::optional<std::string> default_path;
  std::vector<DialogFilter> filters;
};

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct MessageOptions {
  std::string message;
  std::string title;
  std::string kind = "info";  // "info", "warning" or "error"
  MessageButtons buttons = MessageButtons::Ok;
};

// A case-insensitive glob for one extension: "png" -> "*.[pP][nN][gG]"; "*" -> "*".
std::string extension_pattern(const std::string& extension);

// `args` is the call's argument object holding "options" (absent or null: the defaults).
FileDialogOptions open_dialog_options(const Json& args);
FileDialogOptions save_dialog_options(const Json& args);
// Message arguments sit at the top level; `buttons` is the default for the command.
MessageOptions message_options(const Json& args, MessageButtons buttons);

// The answer text for a pressed button: "Ok", "Cancel", "Yes" or "No".
enum class PressedButton { Ok, Cancel, Yes, No };
std::string pressed_label(PressedButton pressed);

}  // namespace platform

/*
 * Parses shortcut text such as "CmdOrCtrl+Shift+K" into modifier flags and an X key name, and
 * writes it back in a fixed order. Tokens are split on "+", every token but the last must be a
 * modifier, and the last goes through key_name. key_name accepts single characters, KeyX and
 * DigitN codes, F1 to F24, and a table of named keys.
 */
#include "platform/facilities/shortcut/accelerator.hpp"

#include <cctype>
#include <map>
#include <optional>
#include <vector>

#include "platform/ascii.hpp"

namespace platform {

namespace {

// Named keys (lower-cased) and their X key names.
const std::map<std::string, std::string>& named_keys() {
  static const std::map<std::string, std::string> keys = {
      {"space", "space"},       {"enter", "Return"},     {"return", "Return"},   {"tab", "Tab"},
      {"escape", "Escape"},     {"esc", "Escape"},       {"backspace", "BackSpace"},
      {"delete", "Delete"},     {"del", "Delete"},       {"insert", "Insert"},   {"home", "Home"},
      {"end", "End"},           {"pageup", "Prior"},     {"pagedown", "Next"},   {"up", "Up"},
      {"down", "Down"},         {"left", "Left"},        {"right", "Right"},     {"arrowup", "Up"},
      {"arrowdown", "Down"},    {"arrowleft", "Left"},   {"arrowright", "Right"}, {"plus", "plus"},
      {"minus", "minus"},       {"comma", "comma"},      {"period", "period"},   {"slash", "slash"},
      {"backslash", "backslash"}, {"semicolon", "semicolon"}, {"quote", "apostrophe"},
      {"backquote", "grave"},   {"bracketleft", "bracketleft"}, {"bracketright", "bracketright"},
      {"equal", "equal"},       {"printscreen", "Print"},
  };
  return keys;
}

// Single punctuation characters and their X key names.
const std::map<char, std::string>& punctuation() {
  static const std::map<char, std::string> keys = {
      {'-', "minus"}, {'=', "equal"},        {',', "comma"},        {'.', "period"},    {'/', "slash"},
      {';', "semicolon"}, {'\'', "apostrophe"}, {'`', "grave"},       {'[', "bracketleft"}, {']', "bracketright"},
      {'\\', "backslash"},
  };
  return keys;
}

std::optional<std::string> key_name(const std::string& token) {
  if (token.size() == 1) {
    unsigned char c = token[0];
    // A single letter or digit stands for itself lower-cased, so "A" gives "a". Single punctuation
    // goes through the table, and any other character fails.
    if (std::isalnum(c)) return ascii_lower(token);
    if (auto it = punctuation().find(char(c)); it != punctuation().end()) return it->second;
    return std::nullopt;
  }
  std::string l = ascii_lower(token);
  // Codes like "KeyA" give the letter lower-cased, so "KeyA" gives "a", and "Digit1" gives "1".
  if (l.size() == 4 && l.rfind("key", 0) == 0 && std::isalpha(static_cast<unsigned char>(l[3])))
    return std::string(1, l[3]);  // "KeyA"
  if (l.size() == 6 && l.rfind("digit", 0) == 0 && std::isdigit(static_cast<unsigned char>(l[5])))
    return std::string(1, l[5]);  // "Digit1"
  // An "F" followed by one or two digits: "f12" gives "F12", while "f0", "f25" or "fx" fail
  // without reaching the named table.
  if (l.size() >= 2 && l.size() <= 3 && l[0] == 'f') {
    int n = 0;
    for (std::size_t i = 1; i < l.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(l[i]))) return std::nullopt;
      n = n * 10 + (l[i] - '0');
    }
    if (n >= 1 && n <= 24) return "F" + std::to_string(n);
    return std::nullopt;
  }
  // Names are compared lower-cased, so "PageUp" gives "Prior" and "ArrowLeft" gives "Left".
  if (auto it = named_keys().find(l); it != named_keys().end()) return it->second;
  return std::nullopt;
}

}  // namespace

std::string Accelerator::canonical() const {
  std::string s;
  // Modifiers always come out in the order Control, Shift, Alt, Super. So "Shift+Ctrl+A" and
  // "Ctrl+Shift+A" both give "Control+Shift+a".
  if (control) s += "Control+";
  if (shift) s += "Shift+";
  if (alt) s += "Alt+";
  if (super) s += "Super+";
  return s + key;
}

Result<Accelerator> parse_accelerator(const std::string& text) {
  auto fail = [&](const std::string& why) { return Result<Accelerator>::err("invalid shortcut " + text + ": " + why); };
  std::vector<std::string> tokens;
  std::string current;
  // Spaces are dropped everywhere. For example, "Ctrl++" gives the tokens "Ctrl" and "+", because
  // the second "+" arrives with current empty and is kept as text.
  for (char c : text) {
    // A "+" right after a separator (or at the start) is the plus key itself.
    if (c == '+' && !current.empty()) {
      tokens.push_back(current);
      current.clear();
    } else if (c != ' ') {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  // Empty or all-space text fails here.
  if (tokens.empty()) return fail("no key");

  Accelerator acc;
  // Every token before the last must be a modifier. Repeats are harmless, and the "command"
  // aliases also set control.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    std::string m = ascii_lower(tokens[i]);
    if (m == "commandorcontrol" || m == "cmdorctrl" || m == "control" || m == "ctrl" || m == "command" ||
        m == "cmd") {
      acc.control = true;
    } else if (m == "shift") {
      acc.shift = true;
    } else if (m == "alt" || m == "option") {
      acc.alt = true;
    } else if (m == "super" || m == "meta") {
      acc.super = true;
    } else {
      return fail("unknown modifier " + tokens[i]);
    }
  }
  const std::string& last = tokens.back();
  // A lone "+" as the last token is the plus key. "Ctrl+Plus" also gives "plus", through the named
  // table.
  auto key = last == "+" ? std::optional<std::string>("plus") : key_name(last);
  if (!key) return fail("unknown key " + last);
  acc.key = *key;
  return Result<Accelerator>::ok(acc);
}

}  // namespace platform

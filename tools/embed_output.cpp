/*
 * Reads files whole, renders bytes as C++ initialiser text, and rewrites a generated file only
 * when its content differs.
 */
#include "embed_output.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

namespace embed {

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string byte_array(const std::string& bytes) {
  std::string out;
  // Each byte takes at most three digits and a comma, plus one newline per 24 bytes and a final
  // one.
  out.reserve(bytes.size() * 4 + bytes.size() / 24 + 1);
  for (size_t j = 0; j < bytes.size(); ++j) {
    if (j % 24 == 0) out += '\n';
    // The unsigned char cast keeps bytes above 127 as 128..255, not negative numbers.
    out += std::to_string(static_cast<unsigned>(static_cast<unsigned char>(bytes[j])));
    out += ',';
  }
  out += '\n';
  return out;
}

bool write_if_changed(const std::filesystem::path& target, const std::string& text) {
  if (std::filesystem::exists(target) && read_all(target) == text) return true;
  std::filesystem::path tmp = target;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    f << text;
    if (!f) return false;
  }
  std::error_code ec;
  // The target is replaced only after the whole text was written and the stream closed.
  std::filesystem::rename(tmp, target, ec);
  return !ec;
}

}  // namespace embed

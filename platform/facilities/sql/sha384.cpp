/*
 * Hashes the bytes with GLib's SHA-384 and returns the raw digest.
 */
#include "platform/facilities/sql/sha384.hpp"

#include <glib.h>

namespace platform {

std::string sha384(std::string_view bytes) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA384);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  // len goes in as the buffer's 48 bytes; GLib sets it to what it wrote, and resize trims to that.
  std::string digest(48, '\0');
  gsize len = digest.size();
  g_checksum_get_digest(sum, reinterpret_cast<guint8*>(digest.data()), &len);
  g_checksum_free(sum);
  digest.resize(len);
  return digest;
}

}  // namespace platform

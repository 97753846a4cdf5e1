/*
 * Hashes a migration's text with GLib's SHA-384 and returns the 48-byte digest; a digest of any
 * other length throws runtime_error instead of being returned.
 */
#include "core/sql/checksum.hpp"

#include <glib.h>

#include <stdexcept>

namespace quillane {

std::vector<std::uint8_t> migration_checksum(std::string_view text) {
  std::vector<std::uint8_t> digest(48);
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA384);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  gsize size = digest.size();
  g_checksum_get_digest(checksum, digest.data(), &size);
  g_checksum_free(checksum);
  if (size != digest.size()) throw std::runtime_error("SHA-384 digest failed");
  return digest;
}

}  // namespace quillane

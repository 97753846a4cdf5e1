#include "core/sql/checksum.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace quillane {

std::vector<std::uint8_t> migration_checksum(std::string_view text) {
  std::vector<std::uint8_t> digest(48);
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha384(), nullptr) != 1 || size != digest.size())
    throw std::runtime_error("SHA-384 digest failed");
  return digest;
}

}  // namespace quillane

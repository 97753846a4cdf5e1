#include "core/bridge/system_random.hpp"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace quillane {
namespace {

void fill_random(unsigned char* bytes, std::size_t count) {
  if (RAND_bytes(bytes, static_cast<int>(count)) != 1) throw std::runtime_error("system random source failed");
}

}  // namespace

std::uint64_t random_u64() {
  std::uint64_t value = 0;
  fill_random(reinterpret_cast<unsigned char*>(&value), sizeof value);
  return value;
}

std::string random_hex(std::size_t byte_count) {
  std::vector<unsigned char> bytes(byte_count);
  fill_random(bytes.data(), bytes.size());
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(byte_count * 2);
  for (const auto b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

}  // namespace quillane

#include "core/ipc/raw_deflate.hpp"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace quillane {
namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

std::vector<std::uint8_t> raw_deflate(std::span<const std::uint8_t> bytes) {
  const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(1));
  if (!compressor) throw std::bad_alloc();
  std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(compressor.get(), bytes.size()));
  const auto size = libdeflate_deflate_compress(compressor.get(), bytes.data(), bytes.size(), out.data(), out.size());
  // The bound always suffices; a zero would mean the library broke its promise.
  if (size == 0 && !bytes.empty()) throw std::bad_alloc();
  out.resize(size);
  out.shrink_to_fit();
  return out;
}

}  // namespace quillane

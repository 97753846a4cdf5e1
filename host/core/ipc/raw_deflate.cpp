#include "core/ipc/raw_deflate.hpp"

#include <libdeflate.h>

#include <cstdint>
#include <memory>
#include <new>

#include "core/bridge/map_pages.hpp"

namespace quillane {
namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

std::vector<std::uint8_t> raw_deflate(std::span<const std::uint8_t> bytes) {
  // One compressor for each thread that deflates (the connections' workers),
  // kept with its tables: made anew for every answer, its memory was new to
  // the process each time.
  thread_local const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(1));
  if (!compressor) throw std::bad_alloc();
  // Left unwritten: a vector of the bound's size was zeroed whole, some
  // 16 MB for a school's saved charts that deflate to 2. Its first eighth,
  // about what such a list needs, is mapped at once; the rest only if reached.
  const auto bound = libdeflate_deflate_compress_bound(compressor.get(), bytes.size());
  const std::unique_ptr<std::uint8_t[]> scratch(new std::uint8_t[bound]);
  map_pages_now(scratch.get(), bound / 8);
  const auto size = libdeflate_deflate_compress(compressor.get(), bytes.data(), bytes.size(), scratch.get(), bound);
  // The bound always suffices; a zero would mean the library broke its promise.
  if (size == 0 && !bytes.empty()) throw std::bad_alloc();
  return {scratch.get(), scratch.get() + size};
}

}  // namespace quillane

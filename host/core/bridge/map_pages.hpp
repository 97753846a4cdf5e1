// Large buffers written once at full speed: their pages mapped in one call
// rather than one page fault at a time as they are first written, which on
// the machines we measure cost several times the writing itself.
#pragma once

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <cstddef>
#include <cstdint>

namespace quillane {

// Maps the whole pages within [data, data + size) for writing, now. A kernel
// without MADV_POPULATE_WRITE (before 5.14) refuses the advice, and a system
// without it does nothing here: the pages then come one by one.
inline void map_pages_now(std::uint8_t* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::size_t page = 4096;
  const std::size_t skip = (page - reinterpret_cast<std::uintptr_t>(data) % page) % page;
  if (size <= skip) return;
  const std::size_t length = (size - skip) / page * page;
  if (length > 0) madvise(data + skip, length, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace quillane

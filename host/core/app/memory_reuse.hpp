// Large answers (a school's saved charts run to 16 MB of JSON) are written
// into fresh buffers on every visit. Memory the kernel hands out anew costs
// far more than writing it, so freed blocks stay with the allocator for the
// next answer instead of going back to the kernel each time.
#pragma once

#include <malloc.h>

namespace quillane {

inline void keep_freed_memory_for_reuse() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

}  // namespace quillane

// Large answers (a school's saved charts run to 16 MB of JSON) are written
// into fresh buffers on every visit, and memory the kernel hands out anew
// costs far more than writing it. So freed blocks stay with the allocator for
// the next answer instead of going back to the kernel each time, and every
// thread allocates from the one arena, so an answer written on another thread
// than the last still finds them. With both, a school's list took 42 ms on the
// test host's threads; without them, 210 ms.
#pragma once

#include <malloc.h>

namespace quillane {

inline void keep_freed_memory_for_reuse() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

}  // namespace quillane

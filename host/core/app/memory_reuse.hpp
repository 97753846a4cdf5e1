// Large answers (a school's saved charts run to 16 MB of JSON) are written on
// every visit, and memory the kernel hands out anew costs far more than
// writing it. So freed blocks stay with the allocator for the next answer
// instead of going back to the kernel each time. Each thread keeps the
// allocator's own arena for that: the window's thread allocates at every
// frame, and an arena shared with a worker writing a large answer made it
// wait on that arena's lock for up to 20 ms. The worker keeps its answer
// buffer from one select to the next (JsonRows), so its arena needs no share
// of anyone else's freed blocks. What a large answer leaves freed is handed
// back to the system by the held store's own thread once nothing is held
// (held_answers.cpp), never by the window's.
#pragma once

#include <malloc.h>

namespace quillane {

inline void keep_freed_memory_for_reuse() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

}  // namespace quillane

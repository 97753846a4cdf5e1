// Values from the system's random source, for what an outsider must not
// guess: the run's invoke key, held answers' names, the page's nonces.
// Each throws std::runtime_error("system random source failed") when the
// source fails, rather than answer something guessable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillane {

std::uint64_t random_u64();

// byte_count random bytes as lower-case hex (two digits each).
std::string random_hex(std::size_t byte_count);

}  // namespace quillane

# Sourced by scripts/test.sh and scripts/tsan.sh: the host's unit tests built
# with sanitizers in a build folder of their own (the window tests and the
# benchmarks are left out, and the page/dist of the ordinary build is
# embedded as it is), then run by CTest.

# quillane_sanitized_build FOLDER SANITIZERS
quillane_sanitized_build() {
  cmake -S "$here" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DQUILLANE_SANITIZE=$2" >/dev/null &&
    cmake --build "$1" -j "$(nproc)"
}

# Every report ends the test that made it, with its stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

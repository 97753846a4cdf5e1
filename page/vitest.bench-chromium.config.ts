import { defineConfig } from 'vitest/config'

// Benchmarks that drive Debian's Chromium against the test host; run by
// scripts/bench-workspace.sh, kept out of the quick page benchmarks.
export default defineConfig({
  test: {
    environment: 'node',
    hookTimeout: 120000,
    benchmark: { include: ['tests/bench/**/*.chromium-bench.ts'] },
  },
})

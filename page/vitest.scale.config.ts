import { defineConfig } from 'vitest/config'

// The school-sized benchmark runs (scripts/bench-scale.sh): the built page in
// Chromium against the test host, and the real window under Xvfb, on a
// database of 200 classes and 5,000 records. They report figures and check
// none, so they stay out of the test levels.
export default defineConfig({
  test: {
    include: ['tests/scale/**/*.scale.ts'],
    environment: 'node',
    hookTimeout: 900000,
    testTimeout: 900000,
    fileParallelism: false,
  },
})

import { defineConfig } from 'vitest/config'

// Measurements in Chromium against the test host; figures are printed, not
// checked, and they stay out of the unit run and its benchmark glob.
export default defineConfig({
  test: {
    include: ['tests/perf/**/*.perf.ts'],
    environment: 'node',
    testTimeout: 300000,
    hookTimeout: 120000,
    fileParallelism: false,
  },
})

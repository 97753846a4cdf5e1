import { defineConfig } from 'vitest/config'

// End-to-end: Debian's Chromium through playwright-core against the test host
// serving the built page (dist/ embedded in the host).
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60000,
    hookTimeout: 60000,
    fileParallelism: false,
    // What a teacher waits for can take seconds on a busy machine, not the
    // one second a poll is given by default.
    expect: { poll: { timeout: 20000 } },
  },
})

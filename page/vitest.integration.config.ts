import { defineConfig } from 'vitest/config'

// Integration tests talk to the real host core through the test host binary
// (QUILLANE_TEST_HOST), each suite on a fresh data folder.
export default defineConfig({
  test: {
    include: ['tests/integration/**/*.test.ts'],
    environment: 'node',
    testTimeout: 30000,
    hookTimeout: 30000,
    fileParallelism: false,
  },
})

import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'

// Unit tests: beside the code as *.test.ts. Component tests pick happy-dom
// with a `// @vitest-environment happy-dom` line of their own.
export default defineConfig({
  plugins: [vue()],
  test: {
    include: ['{engine,data,platform,exchange,frame,workspace}/**/*.test.ts'],
    environment: 'node',
    // A test that loads modules afresh can wait seconds for their transform
    // on a busy machine; the default of five is not a bound on the code.
    testTimeout: 30000,
    benchmark: { include: ['**/*.bench.ts'], exclude: ['node_modules/**'] },
  },
})

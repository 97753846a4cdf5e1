import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'

// Unit tests: beside the code as *.test.ts. Component tests pick happy-dom
// with a `// @vitest-environment happy-dom` line of their own.
export default defineConfig({
  plugins: [vue()],
  test: {
    include: ['{engine,data,platform,exchange,ui,frame,workspace}/**/*.test.ts'],
    environment: 'node',
    // Generous, so a busy machine slows the run down instead of failing it.
    testTimeout: 30000,
    hookTimeout: 30000,
    // The in-process benchmarks; the rest of tests/bench/ runs by vitest.bench.config.ts.
    benchmark: { include: ['tests/bench/node/**/*.bench.ts'] },
  },
})

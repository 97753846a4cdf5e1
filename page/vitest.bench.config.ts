import { defineConfig } from 'vitest/config'

// Every measurement lives in tests/bench/ as *.bench.ts and prints figures
// without checking them:
//   tests/bench/node/      in-process benchmarks (`vitest bench`, vitest.config.ts;
//                          scripts/test.sh gives them a short run)
//   tests/bench/chromium/  the built page in Chromium against the test host
//                          (scripts/bench-workspace.sh, scripts/bench-seating.sh)
//   tests/bench/scale/     a school-sized database, in Chromium and in the real
//                          window under Xvfb (scripts/bench-scale.sh)
// This config runs the last two, one project each (`--project chromium`,
// `--project scale`); they time what the page sees and print it from their
// own runs. The project "fixture" measures nothing: it builds the scale
// database and what the window benchmark's records visits read of it
// (scripts/bench-window.sh).
export default defineConfig({
  test: {
    environment: 'node',
    testTimeout: 900000,
    hookTimeout: 900000,
    fileParallelism: false,
    projects: [
      ...['chromium', 'scale'].map((name) => ({
        extends: true as const,
        test: { name, include: [`tests/bench/${name}/**/*.bench.ts`] },
      })),
      { extends: true as const, test: { name: 'fixture', include: ['tests/bench/scale/testing/windowBenchFixture.ts'] } },
    ],
  },
})

// Runs the page benchmarks in bench/ (not part of any test suite): compiled and run by Vitest,
// timed by the benchmarks themselves.
export default {
  root: new URL("..", import.meta.url).pathname,
  cacheDir: "ui/node_modules/.vite",
  test: {
    include: ["bench/*.bench.ts"],
    testTimeout: 600_000,
  },
};

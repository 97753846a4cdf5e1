import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'

// The host serves dist/ from memory; one script and one stylesheet keep the
// document as small as the host's asset table expects.
export default defineConfig({
  plugins: [vue(), tailwindcss()],
  base: '/',
  // Every component is written with <script setup>, and no library relies on
  // the options API: leaving it out makes the script the start reads smaller.
  define: { __VUE_OPTIONS_API__: 'false' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    cssCodeSplit: false,
    modulePreload: false,
    // Every font stays a file of its own: the page's policy admits fonts from
    // its own origin only, so a font inlined as a data: URL would be refused.
    assetsInlineLimit: 0,
    rolldownOptions: {
      // The one stylesheet carries the entry's name like the one script does.
      output: {
        // One script whatever the sources ask: a module reached by import()
        // stays in it and only runs when that call is made
        // (workspace/exchangeOnFirstUse.ts).
        codeSplitting: false,
        // Minified as by default, with every character beyond ASCII escaped:
        // one such character makes the webview hold the whole script as
        // two-byte text, and parsing it then costs the start some 10 ms more
        // (docs/page-start.md).
        minify: { compress: true, mangle: true, codegen: { asciiOnly: true } },
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.css')) ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
})

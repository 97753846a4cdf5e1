import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'
import type { Plugin as PostcssPlugin } from 'postcss'

// Each font face lists a woff2 file and then a woff file of the same slice.
// The webview reads woff2, so the woff files would be carried and never
// asked for: the faces keep their woff2 source only.
const woff2Only: PostcssPlugin = {
  postcssPlugin: 'quillane-woff2-only',
  AtRule: {
    'font-face': (face) => {
      face.walkDecls('src', (src) => {
        const sources = src.value.split(/,(?![^(]*\))/)
        src.value = sources.filter((source) => !/format\(\s*['"]?woff['"]?\s*\)/.test(source)).join(',')
      })
    },
  },
}

// The host serves dist/ from memory. The document loads one script and one
// stylesheet; the class workspace and the workbook reader and writer are
// chunks of their own that the script loads when they are first used, from
// the same origin.
export default defineConfig({
  plugins: [vue(), tailwindcss()],
  base: '/',
  // Every component is written with <script setup>, and no library relies on
  // the options API: leaving it out makes the script the start reads smaller.
  define: { __VUE_OPTIONS_API__: 'false' },
  css: { postcss: { plugins: [woff2Only] } },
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
      // The one stylesheet carries the entry's name like the entry's script does.
      output: {
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.css')) ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
})

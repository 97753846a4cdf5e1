// The page's lint: the recommended rules of typescript-eslint and of
// eslint-plugin-vue, over the shipped sources, their tests and the injected
// scripts. A finding kept on purpose carries an eslint-disable comment with
// its one-line reason.
import js from '@eslint/js'
import pluginVue from 'eslint-plugin-vue'
import tseslint from 'typescript-eslint'
import globals from 'globals'

export default tseslint.config(
  { ignores: ['dist/**', 'dist-injected/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  ...pluginVue.configs['flat/recommended'],
  {
    files: ['**/*.vue'],
    languageOptions: { parserOptions: { parser: tseslint.parser } },
    // The type check resolves every name in a component, as it does in .ts files.
    rules: { 'no-undef': 'off' },
  },
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      // A rest pattern that leaves fields out, and a parameter a signature needs but the body does not, name on purpose.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true, argsIgnorePattern: '^_' }],
      // Layout of templates, not faults: the templates keep their own layout rather than being rewritten whole.
      'vue/max-attributes-per-line': 'off',
      'vue/singleline-html-element-content-newline': 'off',
      'vue/multiline-html-element-content-newline': 'off',
      'vue/html-self-closing': 'off',
      'vue/html-closing-bracket-newline': 'off',
      'vue/html-indent': 'off',
    },
  },
  {
    // The kit's own one-word names; no HTML element is called so.
    files: ['ui/Dialog.vue', 'ui/Spinner.vue', 'frame/Illustration.vue'],
    rules: { 'vue/multi-word-component-names': 'off' },
  },
)

// Lints the front end and the build scripts' TypeScript with typescript-eslint's
// recommended rules, type-aware where a rule needs the types.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/', 'build/', 'build-*/', 'node_modules/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['ui/**/*.{ts,tsx}', 'vite.config.ts', 'vite.gallery.config.ts'],
    languageOptions: {
      parserOptions: {
        projectService: { allowDefaultProject: ['vite.gallery.config.ts'] },
        tsconfigRootDir: import.meta.dirname,
      },
    },
    rules: {
      // A synchronous act() has finished when it returns; its promise carries nothing.
      '@typescript-eslint/no-floating-promises': [
        'error',
        { allowForKnownSafeCalls: [{ from: 'package', name: 'act', package: 'preact/test-utils' }] },
      ],
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // Feature records extend the shared interfaces by declaration merging, which needs
      // interfaces that only name what they extend.
      '@typescript-eslint/no-empty-object-type': ['error', { allowInterfaces: 'always' }],
    },
  },
);

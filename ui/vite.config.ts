/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { tanstackRouter } from '@tanstack/router-plugin/vite';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  plugins: [
    tanstackRouter({
      target: 'react',
      routesDirectory: './app',
      generatedRouteTree: './app/routeTree.gen.ts',
      autoCodeSplitting: true,
      // Tests live beside the screens; neither they nor the generated tree are routes.
      routeFileIgnorePattern: '\\.test\\.|routeTree\\.gen',
    }),
    react(),
  ],
  // Fonts, images and icons are shared with the host and live at the repository root.
  publicDir: '../assets',
  resolve: { alias: { '@': here } },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The bundle ships inside the executable and is loaded from memory: no need to split per route for the network.
    chunkSizeWarningLimit: 4096,
  },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          environment: 'jsdom',
          setupFiles: ['components/testing/jsdomSetup.ts'],
          include: ['**/*.test.{ts,tsx}'],
          exclude: ['e2e/**', 'node_modules/**', 'dist/**'],
        },
      },
      {
        extends: true,
        test: {
          name: 'e2e',
          environment: 'node',
          include: ['e2e/**/*.test.ts'],
          testTimeout: 60_000,
          hookTimeout: 120_000,
          fileParallelism: false,
        },
      },
    ],
  },
});

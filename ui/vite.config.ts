/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { tanstackRouter } from '@tanstack/router-plugin/vite';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { brotliCompress, constants as zlib, gzip } from 'node:zlib';
import { fontAddress, PAGE_SHELL_FACES } from './lib/prepaint/fonts.ts';
import { prepaintScreens } from './lib/prepaint/vitePlugin.ts';

const here = fileURLToPath(new URL('.', import.meta.url));

/**
 * Every runtime the bundle meets (WebKitGTK, Chromium, Firefox, Safari) reads WOFF2, so the WOFF
 * copies the font packages ship are never fetched: they leave the bundle and the style sheet. The
 * faces the page shell's first paint draws with are fetched beside the entry script instead of
 * after it.
 */
function firstScreenAssets(): Plugin {
  return {
    name: 'dojova-first-screen-assets',
    apply: 'build',
    enforce: 'post',
    generateBundle(_, bundle) {
      for (const [name, file] of Object.entries(bundle)) {
        if (name.endsWith('.woff')) delete bundle[name];
        else if (file.type === 'asset' && name.endsWith('.css')) {
          file.source = String(file.source).replace(/,\s*url\([^)]*\.woff\)\s*format\(["']?woff["']?\)/g, '');
        }
      }
    },
    transformIndexHtml: {
      order: 'post',
      handler(_, context) {
        const files = Object.keys(context.bundle ?? {});
        return PAGE_SHELL_FACES.map((face) => ({
          tag: 'link',
          attrs: {
            rel: 'preload',
            href: fontAddress(files, face),
            as: 'font',
            type: 'font/woff2',
            crossorigin: '',
          },
          injectTo: 'head' as const,
        }));
      },
    },
  };
}

const COMPRESSIBLE = /\.(html|js|mjs|css|json|map|svg|txt|webmanifest)$/;

/**
 * Writes a Brotli (`.br`) and a gzip (`.gz`) copy beside every text file of the build, at the
 * strongest settings, once per build: the service serves them by the request's Accept-Encoding
 * instead of compressing on each start. A copy that saves nothing is not written.
 */
function precompressedCopies(): Plugin {
  const brotli = promisify(brotliCompress);
  const gzipped = promisify(gzip);
  return {
    name: 'dojova-precompressed-copies',
    apply: 'build',
    async writeBundle(options, bundle) {
      const outDir = options.dir ?? path.join(here, 'dist');
      await Promise.all(
        Object.values(bundle)
          .filter((file) => COMPRESSIBLE.test(file.fileName))
          .map(async (file) => {
            const source = Buffer.from(file.type === 'chunk' ? file.code : file.source);
            if (source.length < 1024) return;
            const target = path.join(outDir, file.fileName);
            const [br, gz] = await Promise.all([
              brotli(source, {
                params: {
                  [zlib.BROTLI_PARAM_QUALITY]: zlib.BROTLI_MAX_QUALITY,
                  [zlib.BROTLI_PARAM_MODE]: zlib.BROTLI_MODE_TEXT,
                  [zlib.BROTLI_PARAM_SIZE_HINT]: source.length,
                },
              }),
              gzipped(source, { level: zlib.Z_BEST_COMPRESSION }),
            ]);
            if (br.length < source.length) await writeFile(`${target}.br`, br);
            if (gz.length < source.length) await writeFile(`${target}.gz`, gz);
          }),
      );
    },
  };
}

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
    firstScreenAssets(),
    prepaintScreens(here),
    precompressedCopies(),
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

import path from 'node:path';
import { build, createServer, type Plugin } from 'vite';
import { markedFonts } from './fonts.ts';
import type { PrepaintData } from './markup.ts';
import { PREPAINT_DATA_ID } from './shared.ts';

// Build-time only: never imported by the application.

const CHARSET = '<meta charset="UTF-8" />';

/** JSON that cannot end the script element it sits in. */
function inScript(value: unknown): string {
  return JSON.stringify(value).replace(/</g, '\\u003c');
}

/** A Vite of its own for the UI's sources, apart from the build that asked for it. */
const standalone = (root: string) => ({
  configFile: false as const,
  root,
  logLevel: 'error' as const,
  resolve: { alias: { '@': root } },
});

async function renderScreens(root: string): Promise<Omit<PrepaintData, 'fonts'>> {
  const server = await createServer({
    ...standalone(root),
    server: { middlewareMode: true, hmr: false, watch: null },
    appType: 'custom',
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  try {
    const module = (await server.ssrLoadModule('/lib/prepaint/render.tsx')) as {
      renderPrepaint(): Promise<Omit<PrepaintData, 'fonts'>>;
    };
    return await module.renderPrepaint();
  } finally {
    await server.close();
  }
}

async function bundleRuntime(root: string): Promise<string> {
  const result = await build({
    ...standalone(root),
    build: {
      write: false,
      minify: true,
      target: 'es2020',
      lib: { entry: path.join(root, 'lib/prepaint/runtime.ts'), formats: ['iife'], name: 'dojovaPrepaint' },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  const chunk = outputs
    .flatMap((output) => ('output' in output ? output.output : []))
    .find((file) => file.type === 'chunk');
  if (!chunk || chunk.type !== 'chunk') throw new Error('the early screen script did not build');
  return chunk.code.replace(/<\/script/gi, '<\\/script');
}

/**
 * Writes the early screens into the built page shell: their markup, drawn by the application's
 * own components in every language, and the small script that picks one before the
 * application's script has loaded.
 */
export function prepaintScreens(root: string): Plugin {
  return {
    name: 'dojova-prepaint-screens',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      async handler(html, context) {
        if (!html.includes(CHARSET)) throw new Error('the page shell does not declare its encoding first');
        const [drawn, runtime] = await Promise.all([renderScreens(root), bundleRuntime(root)]);
        const files = Object.keys(context.bundle ?? {});
        const data: PrepaintData = {
          ...drawn,
          fonts: Object.fromEntries(
            Object.entries(drawn.screens).map(([name, screen]) => [
              name,
              markedFonts(screen.template, files),
            ]),
          ) as PrepaintData['fonts'],
        };
        // Right after the encoding, ahead of the style sheet, which would hold a script placed after it.
        return html.replace(
          CHARSET,
          `${CHARSET}<script type="application/json" id="${PREPAINT_DATA_ID}">${inScript(data)}</script>` +
            `<script>${runtime}</script>`,
        );
      },
    },
  };
}

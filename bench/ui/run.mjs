#!/usr/bin/env node
// Runs a TypeScript benchmark of the UI through Vite's module runner, with the UI's `@/` alias and
// its node_modules, without building the bundle. Usage: node bench/ui/run.mjs <file.bench.ts>
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const uiDir = resolve(here, "../../ui");
const target = resolve(process.argv[2] ?? join(here, "recurrence.bench.ts"));

const vite = await import(
  pathToFileURL(createRequire(join(uiDir, "package.json")).resolve("vite")).href
);
const server = await vite.createServer({
  root: uiDir,
  configFile: false,
  logLevel: "error",
  // The benchmark sits outside the UI; its bare imports are the UI's packages.
  resolve: {
    alias: [
      { find: "@", replacement: uiDir },
      { find: /^rrule$/, replacement: join(uiDir, "node_modules/rrule") },
    ],
  },
  server: { middlewareMode: true, hmr: false, fs: { allow: [uiDir, here] } },
  appType: "custom",
  optimizeDeps: { noDiscovery: true, include: [] },
});
try {
  const runner = vite.createServerModuleRunner(server.environments.ssr, {
    hmr: false,
  });
  const bench = await runner.import(target);
  await bench.main();
  await runner.close();
} finally {
  await server.close();
}

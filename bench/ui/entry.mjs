// What the entry script is made of: builds the UI with its own configuration into a throw-away
// directory and lists the entry chunk's biggest contributors (bytes of code each module, before minification,
// leaves in the chunk, grouped by package), then the chunk's own size minified and
// Brotli-compressed at quality 11 (what the service sends), and the files the page shell
// fetches before the entry can run.
//
//   cd ui && npm ci && cd .. && node bench/ui/entry.mjs [top] [group]
//
// With a group (a package such as @mantine/core, or ui/components), its modules are listed instead.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants as zlib } from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const uiRoot = path.resolve(here, "../../ui");
const top = Math.max(1, Number(process.argv[2] ?? 25));
const focus = process.argv[3];
const { build } = await import(
  createRequire(path.join(uiRoot, "package.json")).resolve("vite")
);

/** `node_modules/@scope/name/...` → `@scope/name`; the UI's own files by their top folder. */
function groupOf(id) {
  const clean = id.replace(/^\0/, "").split("?")[0];
  const inPackages = clean.lastIndexOf("node_modules/");
  if (inPackages >= 0) {
    const parts = clean.slice(inPackages + "node_modules/".length).split("/");
    return parts[0].startsWith("@") ? `${parts[0]}/${parts[1]}` : parts[0];
  }
  const own = path.relative(uiRoot, clean);
  return own.startsWith("..")
    ? clean
    : `ui/${own.split(path.sep).slice(0, 2).join("/")}`;
}

const brotli = (text) =>
  brotliCompressSync(Buffer.from(text), {
    params: {
      [zlib.BROTLI_PARAM_QUALITY]: 11,
      [zlib.BROTLI_PARAM_MODE]: zlib.BROTLI_MODE_TEXT,
    },
  }).length;

const outDir = mkdtempSync(path.join(tmpdir(), "dojova-entry-"));
let report = null;
try {
  await build({
    root: uiRoot,
    configFile: path.join(uiRoot, "vite.config.ts"),
    logLevel: "warn",
    build: { outDir, emptyOutDir: true },
    plugins: [
      {
        name: "entry-composition",
        generateBundle(_, bundle) {
          const chunks = Object.values(bundle).filter(
            (file) => file.type === "chunk",
          );
          const entry = chunks.find((chunk) => chunk.isEntry);
          const groups = new Map();
          for (const [id, module] of Object.entries(entry.modules)) {
            const group = focus
              ? groupOf(id) === focus
                ? path.relative(uiRoot, id.replace(/^\0/, ""))
                : null
              : groupOf(id);
            if (group === null) continue;
            groups.set(group, (groups.get(group) ?? 0) + module.renderedLength);
          }
          report = {
            entry,
            groups: [...groups].sort((a, b) => b[1] - a[1]),
            staticImports: entry.imports,
          };
        },
      },
    ],
  });
  const { entry, groups, staticImports } = report;
  const code = readFileSync(path.join(outDir, entry.fileName), "utf8");
  console.log(
    `entry ${entry.fileName}: ${(code.length / 1024).toFixed(1)} KB minified, ${(brotli(code) / 1024).toFixed(1)} KB br`,
  );
  for (const name of staticImports) {
    const text = readFileSync(path.join(outDir, name), "utf8");
    console.log(
      `  + static import ${name}: ${(brotli(text) / 1024).toFixed(1)} KB br`,
    );
  }
  console.log(
    `\nbiggest contributors (KB of code in the entry, before minification):`,
  );
  for (const [group, bytes] of groups.slice(0, top)) {
    console.log(`  ${(bytes / 1024).toFixed(1).padStart(7)}  ${group}`);
  }
} finally {
  rmSync(outDir, { recursive: true, force: true });
}

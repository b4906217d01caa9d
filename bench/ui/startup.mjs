// First screen of the UI in Chromium, served by the academy service, against a static page from
// the same service in the same run. Each visit is a fresh browser context (empty cache, no stored
// session), so every visit downloads what a first-time visitor downloads.
//
//   cd ui && npm run build && cd .. && node bench/ui/startup.mjs [runs]
//
// Needs the service binary (build/service/dojova-service, or DOJOVA_BUILD_DIR) and Chromium.
import { spawn } from "node:child_process";
import { cpSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, "../..");
const { chromium } = createRequire(path.join(repoRoot, "ui", "package.json"))(
  "playwright-core",
);
const buildDir = process.env.DOJOVA_BUILD_DIR ?? path.join(repoRoot, "build");
const uiDist = process.env.DOJOVA_UI_DIST ?? path.join(repoRoot, "ui", "dist");
const runs = Math.max(1, Number(process.argv[2] ?? 15));

// The baseline: one small page with a heading and a form, no script, served from the same
// directory as the bundle so that it goes through the same code in the service.
const STATIC_PAGE = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Baseline</title></head>
<body style="font:16px sans-serif"><h1>Sign in</h1><form><input type="email" name="email">
<input type="password" name="password"><button>Sign in</button></form></body></html>`;

// Records, in the page's own clock (from the start of the navigation), when the sign-in form can
// take input: its e-mail field is in the document, shown and enabled.
const FORM_WATCH = `(() => {
  const ready = () => {
    const input = document.querySelector('form input[type="email"]');
    return input && !input.disabled && input.getClientRects().length > 0;
  };
  const check = () => {
    if (window.__formUsableAt !== undefined || !ready()) return;
    window.__formUsableAt = performance.now();
  };
  new MutationObserver(check).observe(document, { childList: true, subtree: true, attributes: true });
  const tick = () => { check(); if (window.__formUsableAt === undefined) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
})();`;

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startService(uiDir) {
  const dataDir = mkdtempSync(path.join(tmpdir(), "dojova-bench-data-"));
  const port = await freePort();
  const baseUrl = `http://127.0.0.1:${port}`;
  const child = spawn(
    path.join(buildDir, "service", "dojova-service"),
    [
      "serve",
      "--listen",
      `127.0.0.1:${port}`,
      "--data-dir",
      dataDir,
      "--ui-dir",
      uiDir,
      "--public-url",
      baseUrl,
    ],
    { stdio: "ignore" },
  );
  const deadline = Date.now() + 30_000;
  for (;;) {
    if (child.exitCode !== null)
      throw new Error(`the service exited with ${child.exitCode}`);
    try {
      if ((await fetch(`${baseUrl}/api/health`)).ok) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error("the service did not start");
    await new Promise((r) => setTimeout(r, 100));
  }
  return {
    baseUrl,
    async stop() {
      const exited = new Promise((r) => child.once("exit", r));
      child.kill("SIGTERM");
      await exited;
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

async function visit(browser, url) {
  const context = await browser.newContext({ locale: "en-US" });
  await context.addInitScript(FORM_WATCH);
  const page = await context.newPage();
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.__formUsableAt !== undefined, null, {
    timeout: 30_000,
  });
  await page.waitForFunction(
    () => performance.getEntriesByName("first-contentful-paint").length > 0,
  );
  const sample = await page.evaluate(() => ({
    fcp: performance.getEntriesByName("first-contentful-paint")[0].startTime,
    // Usable means drawn as well: a form in the document before the first paint is not usable yet.
    usable: Math.max(
      window.__formUsableAt,
      performance.getEntriesByName("first-contentful-paint")[0].startTime,
    ),
    bytes: performance
      .getEntriesByType("resource")
      .concat(performance.getEntriesByType("navigation"))
      .reduce((sum, e) => sum + (e.transferSize || 0), 0),
  }));
  await context.close();
  return sample;
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const uiDir = mkdtempSync(path.join(tmpdir(), "dojova-bench-ui-"));
cpSync(uiDist, uiDir, { recursive: true });
writeFileSync(path.join(uiDir, "baseline.html"), STATIC_PAGE);
const service = await startService(uiDir);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
  ],
});
try {
  const subjects = [
    {
      name: "static page",
      url: `${service.baseUrl}/baseline.html`,
      samples: [],
    },
    { name: "/login", url: `${service.baseUrl}/login`, samples: [] },
  ];
  for (const s of subjects) await visit(browser, s.url); // warm the service and the disk cache
  for (let i = 0; i < runs; ++i) {
    for (const s of subjects) s.samples.push(await visit(browser, s.url)); // interleaved
  }
  const row = (name, fcp, usable, kb) =>
    console.log(
      `${name.padEnd(14)} ${fcp.padStart(10)} ${usable.padStart(14)} ${kb.padStart(16)}`,
    );
  console.log(
    `Chromium ${browser.version()}, ${runs} visits each, fresh context per visit, medians`,
  );
  row("subject", "FCP (ms)", "form usable", "transferred (KB)");
  const figures = subjects.map((s) => ({
    fcp: median(s.samples.map((x) => x.fcp)),
    usable: median(s.samples.map((x) => x.usable)),
    kb: median(s.samples.map((x) => x.bytes)) / 1024,
  }));
  subjects.forEach((s, i) =>
    row(
      s.name,
      figures[i].fcp.toFixed(0),
      figures[i].usable.toFixed(0),
      figures[i].kb.toFixed(0),
    ),
  );
  const [bare, app] = figures;
  console.log(
    `ratio /login to static page: first contentful paint ${(app.fcp / bare.fcp).toFixed(2)}, ` +
      `sign-in form usable ${(app.usable / bare.usable).toFixed(2)}`,
  );
} finally {
  await browser.close();
  await service.stop();
  rmSync(uiDir, { recursive: true, force: true });
}

// The browser build's budgets, measured in the same headless Chromium the tests use:
// page load to the first drawn frame, the download, and the game scene's frame time on
// SwiftShader against the desktop build on llvmpipe in the same run.
//
//   node web/tests/measure.mjs [BENCH_RENDER]
//
// BENCH_RENDER: the desktop's render benchmark (build/bench/bench/render/bench_render,
// `cmake --preset bench && cmake --build --preset bench --target bench_render`); without
// it only the browser's figures are printed. Both draw the game scene at 540 x 960 with
// the GPU's work finished in each frame (glFinish; in the browser a pixel read back); the figures are for comparing, on one
// machine, in one run (a loaded machine slows both).
import { spawnSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const site = path.join(root, "build/web/game/site");
const FRAMES = 600;

const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };

const server = spawn("/usr/bin/python3", [path.join(root, "web/serve.py"), "--dir", site, "--port", "0", "--quiet"],
  { stdio: ["ignore", "pipe", "inherit"] });
const base = await new Promise((resolve) => {
  let t = "";
  server.stdout.on("data", (d) => { t += d; const m = t.match(/(http:\/\/[0-9.]+:\d+\/)/); if (m) resolve(m[1]); });
});
const browser = await chromium.launch({ executablePath: "/usr/lib/chromium/chromium", headless: true,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox"] });

const result = { download_gzip_mb: JSON.parse(readFileSync(path.join(site, "sizes.json"))).total.gzip / 1e6 };

// Load to the first drawn frame: five fresh visits (no cache), and five with the
// service worker's copy.
const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
const loads = [];
for (let i = 0; i < 10; i++) {
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.hoopRush && hoopRush.loadMs !== null, null, { timeout: 90000 });
  loads.push(await page.evaluate(() => hoopRush.loadMs));
  await page.close();
}
result.first_visit_load_ms = Math.round(loads[0]);
result.load_ms_median = Math.round(pct(loads, 0.5));
result.load_ms_worst = Math.round(Math.max(...loads));
await context.close();

// The game scene's frames, 540 x 960 like the desktop benchmark.
const game = await browser.newContext({ viewport: { width: 270, height: 480 }, deviceScaleFactor: 2, hasTouch: true });
const page = await game.newPage();
await page.goto(base + "?scene=GameScene&ads=off&seed=3&measure=1");
await page.waitForFunction(() => window.hoopRush && hoopRush.events.some((e) => e.event === "clock"), null, { timeout: 90000 });
await page.waitForFunction((n) => JSON.parse(Module.ccall("hr_web_frame_times", "string", [], [])).length >= n, FRAMES, { timeout: 300000 });
const ms = JSON.parse(await page.evaluate(() => Module.ccall("hr_web_frame_times", "string", [], [])));
result.web_frame_median_ms = +pct(ms, 0.5).toFixed(2);
result.web_frame_p99_ms = +pct(ms, 0.99).toFixed(2);
// And the animation frames' spacing as the page sees it (60 Hz at best).
const gaps = await page.evaluate(() => new Promise((resolve) => {
  const out = [];
  let last = performance.now();
  const step = (t) => { out.push(t - last); last = t; if (out.length < 300) requestAnimationFrame(step); else resolve(out); };
  requestAnimationFrame(step);
}));
result.web_animation_frame_median_ms = +pct(gaps.slice(1), 0.5).toFixed(2);
result.web_animation_frame_p99_ms = +pct(gaps.slice(1), 0.99).toFixed(2);
await browser.close();
server.kill();

const bench = process.argv[2];
if (bench) {
  const r = spawnSync(bench, ["--benchmark_filter=GameScenePlaying", "--benchmark_format=json"],
    { env: { ...process.env, SDL_VIDEODRIVER: "offscreen" }, encoding: "utf8", maxBuffer: 1 << 26 });
  const run = JSON.parse(r.stdout).benchmarks.find((b) => /GameScenePlaying/.test(b.name));
  result.desktop_frame_median_ms = +run.median_ms.toFixed(2);
  result.desktop_frame_p99_ms = +run.p99_ms.toFixed(2);
  result.ratio_median = +(result.web_frame_median_ms / result.desktop_frame_median_ms).toFixed(2);
  result.ratio_p99 = +(result.web_frame_p99_ms / result.desktop_frame_p99_ms).toFixed(2);
}
console.log(JSON.stringify(result, null, 1));

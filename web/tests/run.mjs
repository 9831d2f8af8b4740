// The browser build's tests: the built site (build/web/game/site) served on 127.0.0.1,
// played in Debian's headless Chromium (WebGL2 on SwiftShader) through playwright-core,
// on a phone-sized touch screen.
//
//   node web/tests/run.mjs [SITE_DIR]          (scripts/test runs it after ./scripts/web)
//   HR_WEB_MEASURE=1 node web/tests/run.mjs    also prints the budgets' figures
//
// Waits are on conditions with generous bounds, never on fixed sleeps alone: the machine
// may be loaded and SwiftShader is slow.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const site = path.resolve(process.argv[2] || path.join(root, "build/web/game/site"));
const chromiumPath = process.env.HR_CHROMIUM || "/usr/lib/chromium/chromium";
const LONG = 90000; // ms: the bound of every wait
const TEST_BOUND = 5 * 60000; // ms: the bound of a whole test

// ------------------------------------------------------------------ the server
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn("/usr/bin/python3", [path.join(root, "web/serve.py"), "--dir", site,
      "--port", "0", "--quiet"], { stdio: ["ignore", "pipe", "inherit"] });
    let text = "";
    server.stdout.on("data", (d) => {
      text += d;
      const m = text.match(/listening on (http:\/\/[0-9.]+:\d+\/)/);
      if (m) resolve({ server, url: m[1] });
    });
    server.on("exit", (code) => reject(new Error("the server stopped (" + code + ")")));
  });
}

// ------------------------------------------------------------------ helpers
const PHONE = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

function watch(page) {
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push("console error: " + m.text()); });
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  return problems;
}

async function open(context, url) {
  const page = await context.newPage();
  const problems = watch(page);
  await page.goto(url);
  await page.waitForFunction(() => window.hoopRush && hoopRush.loadMs !== null, null, { timeout: LONG });
  return { page, problems };
}

const events = (page, name) => page.evaluate((n) => hoopRush.events.filter((e) => e.event === n), name);
async function waitEvent(page, name, extra = "true") {
  await page.waitForFunction(`hoopRush.events.some((e) => e.event === ${JSON.stringify(name)} && (${extra}))`,
    null, { timeout: LONG });
}

async function whereIs(page, tag) {
  return page.evaluate((t) => JSON.parse(Module.ccall("hr_web_where", "string", ["string"], [t])), tag);
}
const pref = (page, key) => page.evaluate((k) => Module.ccall("hr_web_pref", "number", ["string"], [k]), key);
const scene = async (page) => (await events(page, "scene")).map((e) => e.name).pop();

// Colours of the canvas at CSS points, from a screenshot.
async function pixels(page, points) {
  const png = await page.screenshot();
  return page.evaluate(async ({ b64, points }) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const k = img.width / innerWidth;
    return points.map(([x, y]) => Array.from(g.getImageData(Math.round(x * k), Math.round(y * k), 1, 1).data.slice(0, 3)));
  }, { b64: png.toString("base64"), points });
}

// A finger's swipe through the browser's touch events (the first touch is the pointer).
async function swipe(page, from, to, steps = 8, stepMs = 16) {
  const cdp = await page.context().newCDPSession(page);
  const at = (p) => [{ x: p[0], y: p[1], id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(from) });
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    await page.waitForTimeout(stepMs);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove",
      touchPoints: at([from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t]) });
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

// The game scene with its six balls at rest in the rack and the clock running.
async function openGame(context, base, query = "") {
  const o = await open(context, base + "?scene=GameScene&seed=7&ads=off" + query);
  await waitEvent(o.page, "clock");
  await o.page.waitForFunction(() => JSON.parse(Module.ccall("hr_web_where", "string", ["string"], ["Basketball"])).length === 6,
    null, { timeout: LONG });
  return o;
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

// ------------------------------------------------------------------ the tests
const tests = [];
const test = (name, fn) => tests.push({ name, fn });
const measured = {};

test("the page loads, draws its first frame and reports no console error", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  const { page, problems } = await open(context, base);
  await waitEvent(page, "scene", "e.name === 'StartScene'");
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height, innerWidth, innerHeight]);
  if (size[0] !== size[2] * 2 || size[1] !== size[3] * 2)
    throw new Error("the canvas is not the screen at the device pixel ratio: " + size);
  measured.loadMs = await page.evaluate(() => hoopRush.loadMs);
  if (problems.length) throw new Error(problems.join("\n"));
  await context.close();
});

test("the canvas follows a turn of the phone", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  const { page, problems } = await open(context, base);
  await page.setViewportSize({ width: 640, height: 360 });
  await page.waitForFunction(() => Module.canvas.height === innerHeight * 2, null, { timeout: LONG });
  await page.setViewportSize({ width: 360, height: 640 });
  await page.waitForFunction(() => Module.canvas.width === 720 && Module.canvas.height === 1280, null, { timeout: LONG });
  if (problems.length) throw new Error(problems.join("\n"));
  await context.close();
});

test("the court is drawn: the rack balls and the hoop stand out from the backdrop", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  const { page, problems } = await openGame(context, base);
  await page.waitForTimeout(1000); // let the balls settle in the rack
  const balls = await whereIs(page, "Basketball");
  const board = await whereIs(page, "board");
  if (board.length !== 1) throw new Error("no backboard on the screen: " + JSON.stringify(board));
  // The backdrop: what the canvas shows with no court (the page's clear colour) and the
  // crowd behind the court, beside the backboard at its height.
  const side = [8, board[0][1]];
  // Each ball is looked at in five places around its centre, and its most orange one is
  // taken: the centre alone may fall on a black seam, or on a ball in front of it.
  const around = (p) => [[0, 0], [-4, 0], [4, 0], [0, -4], [0, 4]].map(([dx, dy]) => [p[0] + dx, p[1] + dy]);
  const all = await pixels(page, [...balls.flatMap(around), board[0], side]);
  const sideColour = all.pop();
  const boardColour = all.pop();
  const orangeness = (c) => c[0] - c[2];
  const colours = balls.map((_, i) =>
    all.slice(5 * i, 5 * i + 5).reduce((best, c) => (orangeness(c) > orangeness(best) ? c : best)));
  const backdrop = [12, 24, 48];
  for (const [i, c] of colours.entries()) {
    if (!(c[0] > 120 && c[0] > c[2] * 1.4)) throw new Error(`ball ${i} at ${balls[i]} is not drawn: ${c}`);
    if (distance(c, backdrop) < 60 || distance(c, sideColour) < 60) throw new Error(`ball ${i} looks like the backdrop: ${c}`);
  }
  if (distance(boardColour, sideColour) < 60 || distance(boardColour, backdrop) < 60)
    throw new Error(`the backboard looks like the backdrop: ${boardColour} vs ${sideColour}`);
  await page.screenshot({ path: path.join(site, "..", "browser-court.png") });
  if (problems.length) throw new Error(problems.join("\n"));
  await context.close();
});

test("a touch swipe on a ball throws it", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  const { page, problems } = await openGame(context, base);
  await page.waitForTimeout(500);
  const balls = await whereIs(page, "Basketball");
  const ball = balls.reduce((a, b) => (b[1] > a[1] ? b : a)); // the front one
  await swipe(page, ball, [ball[0], ball[1] - 260]);
  await waitEvent(page, "throw");
  if (problems.length) throw new Error(problems.join("\n"));
  await context.close();
});

test("coins earned in a game are still there after a reload", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  const { page, problems } = await openGame(context, base);
  const before = await pref(page, "Coin");
  // The rewarded video's coins, as the native host grants them.
  const taken = await page.evaluate(() => hoopRush.send("GameSDKManager", "OnMessageOfferReward", "25"));
  if (!taken) throw new Error("hoopRush.send refused the message");
  await page.waitForFunction((b) => Module.ccall("hr_web_pref", "number", ["string"], ["Coin"]) === b + 25,
    before, { timeout: LONG });
  // Saved, and the IndexedDB copy brought up to date since.
  await page.waitForFunction(() => Module.hrSyncs > 0 && !Module.hrSyncBusy(), null, { timeout: LONG });
  await page.reload();
  await page.waitForFunction(() => window.hoopRush && hoopRush.loadMs !== null, null, { timeout: LONG });
  const after = await pref(page, "Coin");
  if (after !== before + 25) throw new Error(`coins after the reload: ${after}, expected ${before + 25}`);
  if (problems.length) throw new Error(problems.join("\n"));
  await context.close();
});

test("the phone's back gesture on the game scene goes to the start menu", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  const { page, problems } = await openGame(context, base);
  await page.goBack();
  await waitEvent(page, "scene", "e.name === 'StartScene'");
  if (problems.length) throw new Error(problems.join("\n"));
  await context.close();
});

test("a host message of the wrong kind is refused, not delivered", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  const { page, problems } = await open(context, base);
  const results = await page.evaluate(() => [hoopRush.send("GameSDKManager", 7, "1"),
    hoopRush.send("", "OnMessageOfferReward", "1"), hoopRush.send("GameSDKManager", "OnMessageOfferReward", "x".repeat(70000))]);
  if (results.some((r) => r)) throw new Error("taken: " + results);
  if (problems.length) throw new Error(problems.join("\n"));
  await context.close();
});

test("after the first visit the game loads and plays offline", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  const { page, problems } = await open(context, base);
  await page.waitForFunction(async () => {
    const r = await navigator.serviceWorker.ready;
    return !!r.active && r.active.state === "activated";
  }, null, { timeout: LONG });
  await context.setOffline(true);
  await page.goto(base + "?scene=GameScene&ads=off");
  await page.waitForFunction(() => window.hoopRush && hoopRush.loadMs !== null, null, { timeout: LONG });
  await waitEvent(page, "scene", "e.name === 'GameScene'");
  if (problems.length) throw new Error(problems.join("\n"));
  await context.close();
});

test("a browser without WebGL2 gets a page saying so, and the game is not downloaded", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" ? null : get.call(this, kind, ...rest);
    };
  });
  const page = await context.newPage();
  const asked = [];
  page.on("request", (r) => asked.push(r.url()));
  await page.goto(base);
  await page.waitForSelector("#unsupported:not([hidden])", { timeout: LONG });
  const text = await page.textContent("#unsupported");
  if (!/needs WebGL2/.test(text)) throw new Error("the page says: " + text);
  if (asked.some((u) => /hooprush\.(js|wasm|data)$/.test(u))) throw new Error("the game was downloaded anyway");
  await context.close();
});

test("with storage refused the game plays on and says once that progress is not saved", async ({ browser, base }) => {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => Object.defineProperty(window, "indexedDB", { get: () => undefined }));
  const page = await context.newPage();
  const problems = watch(page);
  const said = [];
  page.on("console", (m) => { if (/not being saved/.test(m.text())) said.push(m.text()); });
  await page.goto(base + "?scene=GameScene&ads=off");
  await page.waitForSelector("#notice:not([hidden])", { timeout: LONG });
  const text = await page.textContent("#notice");
  if (!/not being saved/.test(text)) throw new Error("the notice says: " + text);
  await waitEvent(page, "clock");
  const taken = await page.evaluate(() => hoopRush.send("GameSDKManager", "OnMessageOfferReward", "5"));
  await page.waitForFunction(() => Module.ccall("hr_web_pref", "number", ["string"], ["Coin"]) >= 5, null, { timeout: LONG });
  if (!taken) throw new Error("the message was refused");
  if (said.length !== 1) throw new Error("said " + said.length + " times: " + said.join(" | "));
  if (problems.length) throw new Error(problems.join("\n"));
  await context.close();
});

test("the whole download is within 2.5 MB gzipped", async () => {
  const sizes = JSON.parse(readFileSync(path.join(site, "sizes.json"), "utf8"));
  measured.downloadGzipBytes = sizes.total.gzip;
  if (sizes.total.gzip > 2.5e6) throw new Error(`${sizes.total.gzip} bytes gzipped`);
});

// ------------------------------------------------------------------ the run
const { server, url: base } = await serve();
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
    "--autoplay-policy=no-user-gesture-required"],
});
let failed = 0;
const only = process.env.HR_WEB_TEST ? new RegExp(process.env.HR_WEB_TEST) : null;
for (const t of tests) {
  if (only && !only.test(t.name)) continue;
  const start = Date.now();
  try {
    // A page that aborts can leave a call waiting for good: a test that runs past its bound
    // fails instead of holding up the whole run.
    let timer;
    const bound = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error("did not finish within " + TEST_BOUND / 60000 + " minutes")), TEST_BOUND);
    });
    try {
      await Promise.race([t.fn({ browser, base }), bound]);
    } finally {
      clearTimeout(timer);
    }
    console.log(`ok   ${t.name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${t.name}\n     ${String(e.stack || e).split("\n").slice(0, 6).join("\n     ")}`);
  }
}
await browser.close();
server.kill();
if (process.env.HR_WEB_MEASURE) console.log("measured: " + JSON.stringify(measured));
console.log(failed ? `browser tests: ${failed} failed` : "browser tests: all passed");
process.exit(failed ? 1 : 0);

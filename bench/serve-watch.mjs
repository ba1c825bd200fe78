// The engine's speed under simulate serve, alone and with a browser watching: the same seeded
// Hi-Lo run started through the API, once with nobody watching and once with headless Chromium
// on the page (its event stream) and a client polling GET /api/runs/ID four times a second.
// Prints the rounds a second of each run, from its progress file's rounds and seconds.
//
//   node bench/serve-watch.mjs BIN_DIR [SHOES] [REPEATS]
//
// Needs chromium on the PATH and the browser test's npm packages (cd tests/web && npm ci).
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(join(root, "tests/web/package.json"))("playwright-core");
const chromiumPath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const [binDir, shoes = "3000000", repeats = "3"] = process.argv.slice(2);
const settings = readFileSync(join(root, "examples/hilo-1-12.settings"), "utf8").replace(/^maxShoes = .*$/m, `maxShoes = ${shoes}`);

const work = mkdtempSync(join(tmpdir(), "serve-bench-"));
const server = spawn(join(binDir, "simulate-serve"), ["--port", "0", "--reports", join(work, "reports"), "--runs", "1"],
  { stdio: ["ignore", "pipe", "inherit"] });
const address = await new Promise((resolve) => {
  let out = "";
  server.stdout.on("data", (c) => { out += c; const m = out.match(/open (http:\/\/[^ ]+\/)/); if (m) resolve(m[1]); });
});
const api = async (method, path, body) => (await fetch(new URL(path, address), {
  method, headers: { "Content-Type": "application/json" }, body: body && JSON.stringify(body) })).json();

async function run(watched) {
  const { id } = await api("POST", "/api/runs", { settings, tables: "hilo.tbl" });
  let browser = null, poller = null;
  if (watched) {
    browser = await chromium.launch({ executablePath: chromiumPath, args: ["--headless", "--disable-gpu", "--disable-quic",
      "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"] });
    const page = await browser.newPage();
    await page.goto(address);
    await page.waitForSelector("#run-id", { state: "attached" });
    await page.evaluate((run) => { Run.watch(run); App.show("run"); }, id);
    poller = setInterval(() => api("GET", `/api/runs/${id}`).catch(() => {}), 250);
  }
  let state;
  do {
    await new Promise((r) => setTimeout(r, 200));
    state = await api("GET", `/api/runs/${id}`);
  } while (state.state === "queued" || state.state === "running");
  if (poller) clearInterval(poller);
  if (browser) await browser.close();
  return state.progress.rounds / state.progress.seconds;
}

try {
  console.log(`Hi-Lo 1-12, ${shoes} shoes a run, plain runs (one core), ${repeats} of each, alternating`);
  const rates = { alone: [], watched: [] };
  for (let i = 0; i < Number(repeats); ++i) {
    for (const mode of ["alone", "watched"]) rates[mode].push(await run(mode === "watched"));
  }
  for (const [mode, list] of Object.entries(rates)) {
    const sorted = [...list].sort((a, b) => a - b);
    console.log(`${mode.padEnd(8)} rounds a second: ${list.map((r) => Math.round(r).toLocaleString("en-US")).join(", ")}` +
      `  (median ${Math.round(sorted[Math.floor(sorted.length / 2)]).toLocaleString("en-US")})`);
  }
} finally {
  server.kill("SIGINT");
  await new Promise((r) => server.on("exit", r));
  rmSync(work, { recursive: true, force: true });
}

// What the browser tests of simulate serve share: finding chromium and playwright-core (or
// skipping with 77), starting simulate-serve on a free port, a fresh headless browser, checks, and
// runPageTest, which does all of that around one test's own steps.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import process from "node:process";

export const SKIP = 77;

export function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(SKIP);
}

export function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  return "";
}

// playwright-core and the chromium it drives, or a skip.
export async function browserTools() {
  const chromium = findChromium();
  if (!chromium) skip("chromium is not on the PATH (apt-get install chromium)");
  try {
    return { playwright: await import("playwright-core"), chromium };
  } catch {
    skip("playwright-core is not installed (run npm ci in tests/web)");
  }
  return null;
}

// Starts simulate-serve on a free port of the loopback; resolves with its process and address.
export function startServer(binDir, reports) {
  return new Promise((resolve, reject) => {
    const server = spawn(join(binDir, "simulate-serve"), ["--port", "0", "--reports", reports], { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const m = out.match(/open (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve({ server, address: m[1] });
    });
    server.on("exit", (code) => reject(new Error(`simulate-serve ended with status ${code} before it listened`)));
    server.on("error", (e) => reject(new Error(`simulate-serve cannot be started (${e.message})`)));
  });
}

// A headless browser with a fresh profile of its own (playwright gives it as --user-data-dir, and
// --no-sandbox as root).
export function openBrowser({ playwright, chromium }, profile) {
  return playwright.chromium.launchPersistentContext(profile, {
    executablePath: chromium,
    headless: true,
    viewport: { width: 1400, height: 1000 },
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}

// Ends the server with SIGINT (its runs stop with their reports) and waits for it.
export async function stopServer(server) {
  if (!server || server.exitCode !== null) return;
  const ended = new Promise((resolve) => server.on("exit", resolve));
  server.kill("SIGINT");
  await ended;
}

export function check(condition, what) {
  if (!condition) throw new Error(`failed: ${what}`);
  console.log(`ok: ${what}`);
}

// One browser test: `node TEST.mjs BIN_DIR [--screenshot FILE] [more options]`. Starts the server
// on a fresh reports directory and a browser on its page, collecting the page's errors; steps(page,
// option) does the test's own checks (option("--name") is an option's value); then the page must
// have had no error, and --screenshot FILE gets the whole page. Everything is stopped and removed
// however it went. Prints the result line; exits 1 when it failed, 77 when it cannot run here, 2
// without BIN_DIR (usage names the options beyond --screenshot).
export async function runPageTest(script, usage, steps) {
  const args = process.argv.slice(2);
  const binDir = args[0];
  const option = (name) => { const i = args.indexOf(name); return i > 0 ? args[i + 1] : undefined; };
  if (!binDir) {
    console.error(`usage: node ${script} BIN_DIR [--screenshot FILE]${usage ? " " + usage : ""}`);
    process.exit(2);
  }
  const tools = await browserTools();
  const work = mkdtempSync(join(tmpdir(), `serve-${script.replace(/_test\.mjs$/, "").replace(/_/g, "-")}-`));
  let server = null;
  let browser = null;
  try {
    let address;
    ({ server, address } = await startServer(binDir, join(work, "reports")));
    browser = await openBrowser(tools, join(work, "profile"));
    const page = await browser.newPage();
    const pageErrors = [];
    page.on("pageerror", (e) => pageErrors.push(e.message));
    await page.goto(address);
    await steps(page, option);
    check(pageErrors.length === 0, `no error on the page${pageErrors.length ? ": " + pageErrors.join("; ") : ""}`);
    const shot = option("--screenshot");
    if (shot) await page.screenshot({ path: shot, fullPage: true });
    console.log("1 passed, 0 failed");
  } catch (e) {
    console.error(e.message);
    console.log("0 passed, 1 failed");
    process.exitCode = 1;
  } finally {
    if (browser) await browser.close();
    await stopServer(server);
    rmSync(work, { recursive: true, force: true });
  }
}

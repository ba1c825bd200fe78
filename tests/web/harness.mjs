// What the browser tests of simulate serve share: finding chromium and playwright-core (or
// skipping with 77), starting simulate-serve on a free port, a fresh headless browser, checks.
import { spawn, execFileSync } from "node:child_process";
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

// The index-generation panel of simulate serve in a real headless Chromium: it chooses the bundled
// six-deck late-surrender game with Hi-Lo and the four surrender plays, generates them, and checks
// that the table shown holds the indexes the API gives, at the digits shown, and that the playing
// tables can be downloaded.
//
//   node indexes_page_test.mjs BIN_DIR [--screenshot FILE]
//
// Exits 0 when it passes, 1 when it fails, 77 when it cannot run here.
import { check, runPageTest } from "./harness.mjs";

runPageTest("indexes_page_test.mjs", "", async (page) => {
  await page.click("#tab-indexes");

  await page.selectOption("#indexes-game", "six-deck-s17-das-ls.settings");
  await page.selectOption("#indexes-system", "HILO");
  await page.selectOption("#indexes-plays", "fab4");
  await page.fill("#indexes-jobs", "4");
  await page.click("#indexes-start");

  await page.waitForSelector("#indexes-table", { timeout: 60000 });
  check(await page.textContent("#indexes-state") === "finished", "the generation finished");

  const id = await page.evaluate(() => Indexes.id);
  const state = await page.evaluate(async (job) => (await fetch(`/api/indexes/${job}`)).json(), id);
  const shown = await page.$$eval("#indexes-table tbody tr", (rows) => rows.map((tr) =>
    [...tr.querySelectorAll("td")].map((td) => td.textContent)));
  check(shown.length === 4 && state.indexes.length === 4, "a row for each of the four surrender plays");
  check(shown.every((r, i) => r[0] === state.indexes[i].hand && r[1] === state.indexes[i].up),
    "the rows are the API's hands and up cards, in order");
  check(shown.every((r, i) => r[4] === state.indexes[i].index.toFixed(2) && r[5] === state.indexes[i].se.toFixed(2)),
    "index and standard error are the API's, to two decimals");
  check(shown.every((r) => r.includes("surrender")), "each row has surrender as its play or its basic play");

  const href = await page.getAttribute("#indexes-tables", "href");
  const tables = await page.evaluate(async (url) => (await fetch(url)).text(), href);
  check(tables.includes("LST"), "the playing tables can be downloaded");
});

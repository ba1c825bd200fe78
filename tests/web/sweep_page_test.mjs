// The sweep panel of simulate serve in a real headless Chromium: it chooses the bundled Hi-Lo
// game, sweeps two penetrations of a few thousand shoes, watches the points go, and checks that
// the table shown holds the figures of the sweep's sweep.json and that the chart drew one point
// a penetration at the SCORE of its row.
//
//   node sweep_page_test.mjs BIN_DIR [--screenshot FILE]
//
// Exits 0 when it passes, 1 when it fails, 77 when it cannot run here.
import { check, runPageTest } from "./harness.mjs";

runPageTest("sweep_page_test.mjs", "", async (page) => {
  await page.click("#tab-sweep");

  await page.selectOption("#sweep-game", "hilo-1-12.settings");
  await page.waitForFunction(() => document.getElementById("sweep-tables").value === "hilo.tbl");
  await page.fill("#sweep-field-1", "penetration");
  await page.fill("#sweep-values-1", "65 %, 85 %");
  await page.fill("#sweep-field-2", "");
  await page.fill("#sweep-shoes", "4000");
  await page.fill("#sweep-jobs", "2");
  await page.click("#sweep-start");

  await page.waitForSelector("#sweep-table", { timeout: 60000 });
  check(await page.textContent("#sweep-state") === "finished", "the sweep finished");
  check(await page.textContent("#sweep-points") === "points done: 2 of 2", "both points are done");

  // The table is the sweep.json's rows, in order, at the digits shown.
  const id = await page.evaluate(() => Sweep.id);
  const table = await page.evaluate(async (sweep) => (await fetch(`/api/sweeps/${sweep}/json`)).json(), id);
  check(JSON.stringify(table.varied) === '["penetration"]' && table.points.length === 2, "sweep.json holds the two points");
  const shown = await page.$$eval("#sweep-table tbody tr", (rows) => rows.map((tr) => Object.fromEntries(
    [...tr.querySelectorAll("td")].map((td) => [td.dataset.column, td.dataset.value === undefined ? td.textContent : Number(td.dataset.value)]))));
  check(shown.map((r) => r.penetration).join("|") === "65 %|85 %", "a row a penetration, as asked");
  for (const column of ["rounds", "advantage", "advantage_se", "win_per_round", "di", "score", "n0", "ror"])
    check(shown.every((r, i) => r[column] === table.points[i][column]), `${column} is sweep.json's`);
  const scoreText = await page.$$eval('#sweep-table td[data-column="score"]', (tds) => tds.map((td) => td.textContent));
  check(scoreText.every((t, i) => t === table.points[i].score.toFixed(3)), "SCORE is shown to three decimals");

  // The chart: SCORE against penetration, one line (no second field), one point a penetration.
  const drawn = await page.evaluate(() => {
    const chart = Charts.drawn.sweep;
    const meta = chart.getDatasetMeta(0);
    return { labels: chart.data.labels, data: chart.data.datasets[0].data, lines: chart.data.datasets.length,
      points: meta.data.filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y)).length };
  });
  check(drawn.lines === 1 && drawn.points === 2, "the chart drew one line of two points");
  check(drawn.labels.join("|") === "65 %|85 %" && drawn.data.every((y, i) => y === table.points[i].score),
    "each point is its penetration's SCORE");
});

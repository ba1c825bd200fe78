// The page of simulate serve in a real headless Chromium (Debian's chromium, driven by
// playwright-core): it opens the page, chooses the bundled Hi-Lo game, starts a short run, sees the
// progress move, waits for the result and checks that the figures shown are those of the run's
// report and its JSON twin, and that the advantage chart drew a point for every count played.
//
//   node page_test.mjs BIN_DIR [--screenshot FILE] [--readme-screenshot FILE]
//
// Exits 0 when it passes, 1 when it fails, 77 when it cannot run here (no chromium on the PATH,
// or playwright-core not installed: `npm ci` in this folder).
import { check, runPageTest } from "./harness.mjs";

// A figure of the report's main statistics, "Label:   1.24184%", as a number and its decimals.
function reportFigure(report, label) {
  const m = report.match(new RegExp(`${label}:\\s+(-?[0-9.]+)`));
  if (!m) throw new Error(`the report has no line "${label}"`);
  return { value: Number(m[1]), decimals: (m[1].split(".")[1] || "").length };
}

runPageTest("page_test.mjs", "[--readme-screenshot FILE]", async (page, option) => {
  // The bundled Hi-Lo game, long enough for the progress to be seen moving.
  await page.selectOption("#game", "hilo-1-12.settings");
  await page.waitForFunction(() => document.getElementById("field-systemName").value === "HILO");
  check(await page.inputValue("#tables") === "hilo.tbl", "the game's playing tables are chosen with it");
  await page.fill("#field-maxShoes", "2000000");
  await page.dispatchEvent("#field-maxShoes", "change");
  await page.waitForFunction(() => /maxShoes = 2000000/.test(document.getElementById("settings-text").value));
  await page.waitForFunction(() => !document.getElementById("start").disabled);
  await page.click("#start");

  // The progress moves: two different round counts, both above zero, while the run goes.
  const rounds = async () => Number((await page.textContent("#live-rounds")).replace(/[^0-9]/g, "") || 0);
  await page.waitForFunction(() => Number(document.getElementById("live-rounds").textContent.replace(/[^0-9]/g, "")) > 0, null, { timeout: 60000 });
  const first = await rounds();
  await page.waitForFunction((n) => Number(document.getElementById("live-rounds").textContent.replace(/[^0-9]/g, "")) > n, first, { timeout: 60000 });
  check(await rounds() > first, `the progress moves (${first} rounds, then ${await rounds()})`);

  await page.waitForSelector("#main-figures", { timeout: 120000 });
  const id = await page.textContent("#run-id");
  const state = await page.textContent("#run-state");
  check(state === "finished", `the run finished (${state})`);

  // The figures on the page are the twin's, at the decimals shown, and the report's.
  const twin = await page.evaluate(async (run) => (await fetch(`/api/runs/${run}/json`)).json(), id);
  const report = await page.evaluate(async (run) => (await fetch(`/api/runs/${run}/report`)).text(), id);
  const shown = async (key) => page.$eval(`[data-figure="${key}"]`, (td) => ({ text: td.textContent, value: Number(td.dataset.value) }));
  for (const [key, digits] of [["initialBetAdvantage", 4], ["initialBetAdvantageSe", 4], ["sdPerRound", 4], ["averageBet", 4]]) {
    const figure = await shown(key);
    check(figure.value === twin.main[key] && figure.text === twin.main[key].toFixed(digits), `${key} is the twin's ${twin.main[key]}`);
  }
  const played = await shown("roundsPlayed");
  check(played.value === twin.main.roundsPlayed && played.text === twin.main.roundsPlayed.toLocaleString("en-US"), "rounds played are the twin's");
  for (const [label, key] of [["Initial bet advantage", "initialBetAdvantage"], ["Average st.dev. per round", "sdPerRound"],
    ["Number of rounds played", "roundsPlayed"]]) {
    const inReport = reportFigure(report, label.replace(/\./g, "\\."));
    const onPage = (await shown(key)).value;
    check(Math.abs(onPage - inReport.value) <= 0.5 * 10 ** -inReport.decimals, `${key} on the page is the report's ${inReport.value}`);
  }

  // The advantage chart drew one point a count played, each at that count's advantage.
  const points = await page.evaluate(() => {
    const chart = Charts.drawn.advantage;
    const meta = chart.getDatasetMeta(0);
    return { drawn: meta.data.filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y)).length, data: chart.data.datasets[0].data };
  });
  const rows = twin.counts.filter((r) => r.rounds > 0 && r.advantage !== null);
  check(rows.length > 5 && points.drawn === rows.length, `the advantage chart drew its ${rows.length} points`);
  check(points.data.every((p, i) => p.x === rows[i].tc && p.y === rows[i].advantage), "each point is its count's advantage");
  // The ramps: the run's own, the SCORE-optimal within its spread and Kelly's, as simulate
  // summary gives them, in the table and as the bets chart's three labelled series.
  const summary = await page.evaluate(async (run) => (await fetch(`/api/runs/${run}/summary`)).json(), id);
  await page.waitForSelector('#ramps td[data-ramp="score"][data-figure="di"]');
  for (const ramp of ["run", "score", "kelly"]) {
    for (const key of ["di", "score", "n0", "win_per_round"]) {
      const value = await page.$eval(`#ramps td[data-ramp="${ramp}"][data-figure="${key}"]`, (td) => Number(td.dataset.value));
      check(value === summary.ramps[ramp][key], `the ${ramp} ramp's ${key} is simulate summary's`);
    }
  }
  const series = await page.evaluate(() => Charts.drawn.bets.data.datasets.map((d) => d.label));
  check(series.length === 3 && /run's/.test(series[0]) && /SCORE-optimal/.test(series[1]) && /Kelly/.test(series[2]),
    `the bets chart shows the three ramps, labelled (${series.join("; ")})`);
  const readme = option("--readme-screenshot");
  if (readme) await page.screenshot({ path: readme });
});

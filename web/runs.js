// The runs panel: every run of the server and every report of the reports directory (from their
// twins), and the side-by-side comparison of the runs ticked.
"use strict";

const Runs = {
  build(section) {
    const e = App.el;
    section.append(
      e("h2", {}, "Runs"),
      e("p", {}, e("button", { type: "button", onclick: () => this.refresh() }, "refresh"), " ",
        e("button", { type: "button", id: "compare", onclick: () => this.compare() }, "compare the ticked runs")),
      e("table", { class: "counts", id: "runs-table" }),
      e("div", { id: "comparison" }));
  },

  shown() { this.refresh(); },

  async refresh() {
    const e = App.el;
    const { runs } = await App.api("GET", "/api/runs");
    const table = document.getElementById("runs-table");
    table.replaceChildren(
      e("thead", {}, e("tr", {}, ["", "run", "state", "report", "system", "decks", "rounds", "advantage, %", "st. err."].map((h) => e("th", {}, h)))),
      e("tbody", {}, runs.map((r) => {
        const s = r.summary || {};
        return e("tr", {},
          e("td", {}, e("input", { type: "checkbox", class: "pick", value: r.id, disabled: !(r.files && r.files.json) })),
          e("td", {}, e("a", { href: "#", onclick: (ev) => { ev.preventDefault(); Run.open(r.id); App.show("run"); } }, r.id)),
          e("td", { class: `state ${r.state}` }, r.state),
          e("td", {}, r.report || "–"), e("td", {}, s.systemName || "–"), e("td", {}, s.decks ?? "–"),
          e("td", {}, App.whole(s.roundsPlayed)), e("td", {}, App.fixed(s.advantage, 4)), e("td", {}, App.fixed(s.se, 4)));
      })));
  },

  async compare() {
    const e = App.el;
    const ids = [...document.querySelectorAll("#runs-table .pick:checked")].map((box) => box.value);
    const box = document.getElementById("comparison");
    if (ids.length < 2) {
      box.replaceChildren(e("p", { class: "fault" }, "Tick two runs or more to compare them."));
      return;
    }
    const states = await Promise.all(ids.map((id) => App.api("GET", `/api/runs/${encodeURIComponent(id)}`)));
    const twins = states.map((s) => s.results).filter((t) => t);
    const line = (label, get) => e("tr", {}, e("th", {}, label), twins.map((t) => e("td", {}, get(t))));
    const r = (t) => t.rules || {}, m = (t) => t.main || {}, p = (t) => t.performance || {};
    box.replaceChildren(
      e("h3", {}, "Side by side"),
      e("table", { class: "figures compare" }, e("tbody", {},
        line("report", (t) => t.report),
        line("program, seed", (t) => `${t.program}, ${t.seed}`),
        line("decks, penetration", (t) => `${r(t).decks}, ${App.fixed(r(t).penetration, 1)} %`),
        line("dealer", (t) => (r(t).dealerHitsSoft17 ? "H17" : "S17")),
        line("counting system", (t) => r(t).systemName),
        line("playing tables", (t) => (t.inputs && t.inputs.tables ? t.inputs.tables.name : r(t).tableName)),
        line("rounds played", (t) => App.whole(m(t).roundsPlayed)),
        line("initial bet advantage, %", (t) => `${App.fixed(m(t).initialBetAdvantage, 4)} ± ${App.fixed(m(t).initialBetAdvantageSe, 4)}`),
        line("average bet, units", (t) => App.fixed(m(t).averageBet, 3)),
        line("SD per round, units", (t) => App.fixed(m(t).sdPerRound, 3)),
        line("win per 100 rounds, units", (t) => App.fixed(p(t).winPer100, 3)),
        line("SCORE", (t) => App.fixed(p(t).score, 2)),
        line("DI", (t) => App.fixed(p(t).di, 2)))),
      e("div", { class: "chart wide" }, e("h4", {}, "Advantage by true count"), e("canvas", { id: "chart-compare" })));
    Charts.advantage("compare", document.getElementById("chart-compare"), twins, twins.map((t) => t.report));
  },
};

App.addPanel({ id: "runs", title: "Runs", build: (section) => Runs.build(section), shown: () => Runs.refresh() });

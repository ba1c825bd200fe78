// The run panel: a run's live progress (server-sent events of GET /api/runs/ID/events), the
// button that stops it with the report of what was played, and its results once it has ended:
// the main figures and PERFORMANCE, the count table, the charts and the files to download.
"use strict";

const Run = {
  id: null,
  source: null,

  build(section) {
    const e = App.el;
    section.append(
      e("h2", {}, "Run ", e("span", { id: "run-id" }), " ", e("span", { id: "run-state", class: "state" })),
      e("p", { id: "run-none" }, "No run yet: start one from the set-up, or open one from the runs."),
      e("div", { id: "run-live", hidden: true },
        e("progress", { id: "run-bar", max: 1, value: 0 }),
        e("table", { class: "figures" }, e("tbody", {},
          ["rounds", "shoes", "rate", "eta", "advantage", "seconds"].map((k) =>
            e("tr", {}, e("th", {}, { rounds: "rounds", shoes: "shoes", rate: "rounds a second", eta: "time left",
              advantage: "advantage so far", seconds: "time" }[k]), e("td", { id: `live-${k}` }, "–"))))),
        e("button", { type: "button", id: "stop", onclick: () => this.stop() }, "Stop, with the report of what was played"),
        e("p", { id: "run-message", class: "fault" })),
      e("div", { id: "results", hidden: true }));
  },

  // Follows the run id: its events until it has ended, then its results.
  watch(id) {
    if (this.source) this.source.close();
    this.id = id;
    document.getElementById("run-id").textContent = id;
    document.getElementById("run-none").hidden = true;
    document.getElementById("run-live").hidden = false;
    document.getElementById("results").hidden = true;
    document.getElementById("stop").disabled = false;
    this.source = new EventSource(`/api/runs/${encodeURIComponent(id)}/events`);
    this.source.onmessage = (event) => this.update(JSON.parse(event.data));
    this.source.onerror = () => {
      // The stream ended (the run is over) or was cut: one look at the state says which.
      this.source.close();
      this.source = null;
      App.api("GET", `/api/runs/${encodeURIComponent(id)}`).then((s) => {
        this.update(s);
        if (s.state === "queued" || s.state === "running") setTimeout(() => { if (this.id === id) this.watch(id); }, 1000);
      }).catch(() => {});
    };
  },

  update(state) {
    if (!state || state.id !== this.id) return;
    document.getElementById("run-state").textContent = state.state;
    document.getElementById("run-state").className = `state ${state.state}`;
    const p = state.progress;
    if (p && p.rounds !== null && p.rounds !== undefined) {
      document.getElementById("live-rounds").textContent = App.whole(p.rounds);
      document.getElementById("live-shoes").textContent = `${App.whole(p.shoes)} of ${App.whole(p.maxShoes)}`;
      document.getElementById("live-rate").textContent = App.whole(p.rate);
      document.getElementById("live-eta").textContent = App.seconds(p.eta);
      document.getElementById("live-advantage").textContent =
        p.advantage === null ? "–" : `${App.fixed(p.advantage, 3)} % ± ${App.fixed(p.se, 3)} %`;
      document.getElementById("live-seconds").textContent = App.seconds(p.seconds);
      const bar = document.getElementById("run-bar");
      bar.value = p.maxShoes > 0 ? Math.min(1, p.shoes / p.maxShoes) : 0;
    }
    document.getElementById("run-message").textContent = state.message || "";
    const running = state.state === "queued" || state.state === "running";
    document.getElementById("stop").disabled = !running;
    if (!running) {
      if (this.source) { this.source.close(); this.source = null; }
      if (state.results) this.showResults(state, document.getElementById("results"));
    }
  },

  async stop() {
    document.getElementById("stop").disabled = true;
    try {
      await App.api("POST", `/api/runs/${encodeURIComponent(this.id)}/stop`);
    } catch (e) {
      document.getElementById("run-message").textContent = e.message;
    }
  },

  // Opens a run that has ended (from the runs panel).
  async open(id) {
    if (this.source) { this.source.close(); this.source = null; }
    this.id = id;
    document.getElementById("run-id").textContent = id;
    document.getElementById("run-none").hidden = true;
    document.getElementById("run-live").hidden = true;
    const state = await App.api("GET", `/api/runs/${encodeURIComponent(id)}`);
    if (state.state === "queued" || state.state === "running") return this.watch(id);
    this.update(state);
  },

  figure(label, key, value, text) {
    return App.el("tr", {}, App.el("th", {}, label), App.el("td", { "data-figure": key, "data-value": value === null || value === undefined ? "" : value }, text));
  },

  showResults(state, box) {
    const e = App.el, twin = state.results, m = twin.main || {}, perf = twin.performance || {};
    const id = encodeURIComponent(state.id);
    const f = (label, key, value, digits) => this.figure(label, key, value, App.fixed(value, digits));
    box.hidden = false;
    box.replaceChildren(...[
      e("h3", {}, `Results: ${twin.report}`),
      e("p", { class: "downloads" }, "Download: ",
        e("a", { href: `/api/runs/${id}/report?download=1` }, "the report"), " · ",
        e("a", { href: `/api/runs/${id}/json?download=1` }, "JSON"), " · ",
        state.files && state.files.csv ? e("a", { href: `/api/runs/${id}/csv?download=1` }, "CSV") : "no CSV"),
      twin.played ? null : e("p", { class: "fault" }, "No round was played at a bet."),
      e("div", { class: "columns" },
        e("table", { class: "figures", id: "main-figures" }, e("caption", {}, "Main statistics"), e("tbody", {},
          f("initial bet advantage, %", "initialBetAdvantage", m.initialBetAdvantage, 4),
          f("its standard error, %", "initialBetAdvantageSe", m.initialBetAdvantageSe, 4),
          f("advantage per total bets, %", "advantagePerTotalBets", m.advantagePerTotalBets, 4),
          f("payoff per 100,000 rounds, units", "payoffPer100k", m.payoffPer100k, 1),
          f("standard deviation per round, units", "sdPerRound", m.sdPerRound, 4),
          f("average bet, units", "averageBet", m.averageBet, 4),
          this.figure("rounds played", "roundsPlayed", m.roundsPlayed, App.whole(m.roundsPlayed)),
          this.figure("shoes played", "shoesPlayed", m.shoesPlayed, App.whole(m.shoesPlayed)),
          f("sessions won, %", "sessionsWonPercent", m.sessionsWonPercent, 2))),
        e("table", { class: "figures", id: "performance" }, e("caption", {}, "PERFORMANCE (per round played)"), e("tbody", {},
          f("win per round, units", "winPerRound", perf.winPerRound, 5),
          f("win per 100 rounds, units", "winPer100", perf.winPer100, 3),
          f("SD per round, units", "perfSdPerRound", perf.sdPerRound, 4),
          f("SD per 100 rounds, units", "sdPer100", perf.sdPer100, 3),
          f("DI", "di", perf.di, 3),
          f("SCORE", "score", perf.score, 3),
          this.figure("N0, rounds", "n0", perf.n0, App.whole(perf.n0)),
          f("risk of ruin, %", "riskOfRuin", perf.riskOfRuin === null || perf.riskOfRuin === undefined ? null : 100 * perf.riskOfRuin, 3)))),
      e("div", { class: "charts" },
        e("div", { class: "chart" }, e("h4", {}, "Advantage by true count (± one standard error)"), e("canvas", { id: "chart-advantage" })),
        e("div", { class: "chart" }, e("h4", {}, "Share of rounds by true count"), e("canvas", { id: "chart-share" })),
        e("div", { class: "chart" }, e("h4", {}, "Bets beside the optimal ramp"), e("canvas", { id: "chart-bets" }))),
      e("table", { class: "figures", id: "ramps" }, e("caption", {}, "The ramps (from simulate summary)"),
        e("thead", {}, e("tr", {}, ["ramp", "bets by count", "DI", "SCORE", "N0, rounds", "win per round, units"].map((h) => e("th", {}, h)))),
        e("tbody", {}, e("tr", {}, e("td", { colspan: 6 }, "…")))),
      this.countTable(twin),
      e("details", {}, e("summary", {}, "The report"), e("pre", { id: "report-text" }, "…"))].filter((node) => node !== null));
    Charts.advantage("advantage", document.getElementById("chart-advantage"), [twin], [twin.report]);
    Charts.share("share", document.getElementById("chart-share"), twin);
    Charts.bets("bets", document.getElementById("chart-bets"), twin, null);
    App.api("GET", `/api/runs/${id}/summary`).then((summary) => {
      Charts.bets("bets", document.getElementById("chart-bets"), twin, summary);
      this.showRamps(twin, summary);
    }, (error) => { document.querySelector("#ramps tbody").replaceChildren(App.el("tr", {}, App.el("td", { colspan: 6, class: "fault" }, error.message))); });
    fetch(`/api/runs/${id}/report`).then((r) => r.text()).then((t) => { document.getElementById("report-text").textContent = t; });
  },

  // Each ramp's DI, SCORE, N0 and win per round; SCORE and N0 are "n/a (no advantage)" where the
  // ramp does not win, and a ramp the game gives none (a losing game) says so.
  showRamps(twin, summary) {
    const e = App.el, none = "n/a (no advantage)";
    const cell = (key, ramp, value, text) => e("td", { "data-ramp": ramp, "data-figure": key, "data-value": value === null || value === undefined ? "" : value }, text);
    const rows = Charts.rampsOf(twin, summary).map((r) => {
      const f = r.figures;
      if (!f) return e("tr", { "data-ramp": r.key }, e("th", {}, r.label), cell("betsByCount", r.key, null, none), e("td", { colspan: 4 }, ""));
      const wins = typeof f.win_per_round === "number" && f.win_per_round > 0;
      return e("tr", { "data-ramp": r.key }, e("th", {}, r.label),
        cell("betsByCount", r.key, f.betsByCount, f.betsByCount),
        cell("di", r.key, f.di, App.fixed(f.di, 3)),
        cell("score", r.key, f.score, wins && f.score !== null ? App.fixed(f.score, 3) : none),
        cell("n0", r.key, f.n0, wins && f.n0 !== null ? App.whole(f.n0) : none),
        cell("win_per_round", r.key, f.win_per_round, App.fixed(f.win_per_round, 5)));
    });
    document.querySelector("#ramps tbody").replaceChildren(...rows);
  },

  countTable(twin) {
    const e = App.el;
    const rows = (twin.counts || []).filter((r) => r.roundsDealt > 0);
    return e("table", { class: "counts", id: "count-table" },
      e("caption", {}, "By true count"),
      e("thead", {}, e("tr", {}, ["TC", "rounds dealt, %", "played, %", "advantage, %", "st. err.", "SD a round", "mean bet"].map((h) => e("th", {}, h)))),
      e("tbody", {}, rows.map((r) => e("tr", {},
        e("td", {}, r.tc), e("td", {}, App.fixed(r.percentDealt, 3)), e("td", {}, App.fixed(r.percent, 3)),
        e("td", {}, App.fixed(r.advantage, 3)), e("td", {}, App.fixed(r.advantageSe, 3)),
        e("td", {}, App.fixed(r.sdRound, 4)), e("td", {}, App.fixed(r.meanBet, 3))))));
  },
};

App.addPanel({ id: "run", title: "Run and results", build: (section) => Run.build(section) });

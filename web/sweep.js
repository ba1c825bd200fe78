// The sweep panel: a bundled game, one or two fields to vary with their values, the shoes and
// cores of every point; the sweep runs on the server (POST /api/sweeps), its progress is watched
// (points done, the current point's share), then its table of points (the columns of sweep.csv)
// and a chart of a chosen figure against the first field, one line per value of the second.
"use strict";

const Sweep = {
  id: null,
  timer: null,
  rows: null,
  varied: [],
  // The figures of a point after its varied fields, as sweep.csv names them, with their digits.
  figures: [
    ["rounds", 0], ["advantage", 3], ["advantage_se", 3], ["win_per_round", 5], ["sd_per_round", 4],
    ["di", 3], ["score", 3], ["n0", 0], ["ror", 4],
  ],
  suggestions: ["penetration", "spread", "decks", "players", "counterPosition", "betsByCount", "rules", "H17", "DAS"],

  build(section) {
    const e = App.el;
    const examples = App.examples;
    const row = (label, control, field) => e("div", { class: "row" }, e("label", {}, label), control,
      e("span", { class: "fault", id: `sweep-fault-${field}` }));
    const varyRow = (n, field, values) => [
      row(`field ${n}`, e("input", { type: "text", id: `sweep-field-${n}`, list: "sweep-fields", value: field }), `field-${n}`),
      row(`its values (comma-separated; | when a value holds a comma)`,
        e("input", { type: "text", id: `sweep-values-${n}`, value: values }), `values-${n}`)];
    section.append(
      e("h2", {}, "Sweep"),
      e("p", { class: "note" }, "Every combination of the values is a whole run with the same seed and shards, so the " +
        "points share their random numbers. spread=1-8,1-12 plays the SCORE-optimal ramp within each spread."),
      e("datalist", { id: "sweep-fields" }, this.suggestions.map((s) => e("option", { value: s }))),
      e("div", { class: "columns" },
        e("fieldset", {}, e("legend", {}, "Game"),
          row("bundled game", e("select", { id: "sweep-game", onchange: () => this.loadGame() },
            examples.settings.map((s) => e("option", { value: s.name, title: s.title }, s.name))), "game"),
          row("playing tables", e("select", { id: "sweep-tables" },
            examples.tables.map((t) => e("option", { value: t.name }, t.name))), "tables"),
          row("shoes a point", e("input", { type: "number", id: "sweep-shoes", min: 1, value: 20000 }), "shoes"),
          row("cores (empty: all the server gives)", e("input", { type: "number", id: "sweep-jobs", min: 0 }), "jobs")),
        e("fieldset", {}, e("legend", {}, "Fields to vary"),
          varyRow(1, "penetration", "65 %, 75 %, 85 %"),
          varyRow(2, "", ""),
          e("span", { class: "fault", id: "sweep-fault-vary" }))),
      e("div", { class: "actions" },
        e("button", { type: "button", id: "sweep-start", class: "primary", onclick: () => this.start() }, "Start the sweep"),
        " ", e("button", { type: "button", id: "sweep-stop", disabled: true, onclick: () => this.stop() }, "Stop"),
        " ", e("span", { class: "fault", id: "sweep-fault-start" })),
      e("div", { id: "sweep-watch", hidden: true },
        e("p", {}, e("span", { id: "sweep-state", class: "state" }), " ", e("span", { id: "sweep-points" })),
        e("p", {}, e("span", { id: "sweep-current" }), " ", e("progress", { id: "sweep-current-progress", max: 100, value: 0 })),
        e("p", { class: "fault", id: "sweep-message" })),
      e("div", { id: "sweep-results", hidden: true }));
    const game = document.getElementById("sweep-game");
    const first = examples.settings.find((s) => s.name === "hilo-1-12.settings") || examples.settings[0];
    if (first) { game.value = first.name; this.loadGame(); }
  },

  async loadGame() {
    const name = document.getElementById("sweep-game").value;
    this.text = await App.api("GET", `/api/examples/${encodeURIComponent(name)}`);
    const named = this.text.match(/simulate\s[^\n]*?\s([\w.-]+\.tbl)/);
    const tables = document.getElementById("sweep-tables");
    if (named && [...tables.options].some((o) => o.value === named[1])) tables.value = named[1];
  },

  // The values of a list as the user typed them: split at "|" when it holds one, else at commas.
  splitValues(text) {
    const separator = text.includes("|") ? "|" : ",";
    return text.split(separator).map((v) => v.trim()).filter((v) => v !== "");
  },

  request() {
    const vary = [];
    for (const n of [1, 2]) {
      const field = document.getElementById(`sweep-field-${n}`).value.trim();
      if (field !== "") vary.push({ field, values: this.splitValues(document.getElementById(`sweep-values-${n}`).value) });
    }
    const body = { settings: this.text, tables: document.getElementById("sweep-tables").value, vary };
    const shoes = document.getElementById("sweep-shoes").value.trim();
    if (shoes !== "") body.shoes = Number(shoes);
    const jobs = document.getElementById("sweep-jobs").value.trim();
    if (jobs !== "") body.jobs = Number(jobs);
    return body;
  },

  clearFaults() {
    for (const node of document.querySelectorAll("#panel-sweep .fault")) node.textContent = "";
  },

  async start() {
    this.clearFaults();
    try {
      const answer = await App.api("POST", "/api/sweeps", this.request());
      this.watch(answer.id);
    } catch (error) {
      const field = error.body && error.body.field;
      const box = document.getElementById(`sweep-fault-${["vary", "shoes", "jobs", "tables"].includes(field) ? field : "start"}`);
      box.textContent = error.message;
    }
  },

  async stop() {
    if (this.id) await App.api("POST", `/api/sweeps/${encodeURIComponent(this.id)}/stop`, {});
  },

  watch(id) {
    this.id = id;
    document.getElementById("sweep-watch").hidden = false;
    document.getElementById("sweep-results").hidden = true;
    document.getElementById("sweep-start").disabled = true;
    document.getElementById("sweep-stop").disabled = false;
    clearInterval(this.timer);
    this.timer = setInterval(() => this.poll(), 500);
    this.poll();
  },

  async poll() {
    let state;
    try {
      state = await App.api("GET", `/api/sweeps/${encodeURIComponent(this.id)}`);
    } catch (error) {
      document.getElementById("sweep-message").textContent = error.message;
      return;
    }
    this.update(state);
  },

  update(state) {
    const box = document.getElementById("sweep-state");
    box.textContent = state.state;
    box.className = `state ${state.state}`;
    document.getElementById("sweep-points").textContent = `points done: ${state.points.done} of ${state.points.total}`;
    const current = state.current;
    const share = current && current.progress ? current.progress.percent : 0;
    document.getElementById("sweep-current").textContent = current ? `point ${current.point}: ${current.label}` : "";
    document.getElementById("sweep-current-progress").value = state.state === "finished" ? 100 : share || 0;
    document.getElementById("sweep-message").textContent = state.message || "";
    if (state.state === "queued" || state.state === "running") return;
    clearInterval(this.timer);
    document.getElementById("sweep-start").disabled = false;
    document.getElementById("sweep-stop").disabled = true;
    if (state.state === "finished" && state.rows) this.showResults(state);
  },

  cell(value, digits) {
    if (typeof value !== "number") return value === null || value === undefined ? "–" : String(value);
    return digits === 0 ? App.whole(value) : App.fixed(value, digits);
  },

  showResults(state) {
    const e = App.el, id = encodeURIComponent(state.id);
    this.rows = state.rows;
    this.varied = state.varied;
    const box = document.getElementById("sweep-results");
    box.hidden = false;
    const figureChoice = e("select", { id: "sweep-figure", onchange: () => this.drawChart() },
      this.figures.map(([name]) => e("option", { value: name }, name)));
    figureChoice.value = "score";
    box.replaceChildren(
      e("h3", {}, "The points"),
      e("p", { class: "downloads" }, "Download: ",
        e("a", { href: `/api/sweeps/${id}/csv?download=1` }, "sweep.csv"), " · ",
        e("a", { href: `/api/sweeps/${id}/json?download=1` }, "sweep.json")),
      e("table", { class: "counts", id: "sweep-table" },
        e("thead", {}, e("tr", {}, [...this.varied, ...this.figures.map(([name]) => name)].map((h) => e("th", {}, h)))),
        e("tbody", {}, this.rows.map((row) => e("tr", {},
          this.varied.map((f) => e("td", { "data-column": f }, row[f])),
          this.figures.map(([name, digits]) => e("td", { "data-column": name, "data-value": row[name] === null ? "" : row[name] },
            this.cell(row[name], digits))))))),
      e("p", {}, e("label", {}, "figure to draw "), figureChoice),
      e("div", { class: "chart wide" }, e("h4", { id: "sweep-chart-title" }), e("canvas", { id: "sweep-chart" })));
    this.drawChart();
  },

  // The chosen figure against the first varied field, one line per value of the second.
  drawChart() {
    const figure = document.getElementById("sweep-figure").value;
    const [first, second] = this.varied;
    const xs = [...new Set(this.rows.map((r) => r[first]))];
    const groups = second ? [...new Set(this.rows.map((r) => r[second]))] : [null];
    const datasets = groups.map((g, i) => {
      const colour = Charts.colours[i % Charts.colours.length];
      return {
        label: second ? `${second} = ${g}` : figure,
        data: xs.map((x) => {
          const row = this.rows.find((r) => r[first] === x && (!second || r[second] === g));
          return row && typeof row[figure] === "number" ? row[figure] : null;
        }),
        borderColor: colour,
        backgroundColor: colour,
        pointRadius: 4,
      };
    });
    document.getElementById("sweep-chart-title").textContent = `${figure} against ${first}`;
    Charts.draw("sweep", document.getElementById("sweep-chart"), {
      type: "line",
      data: { labels: xs, datasets },
      options: { scales: { x: { title: { display: true, text: first } }, y: { title: { display: true, text: figure } } } },
    });
  },
};

App.addPanel({ id: "sweep", title: "Sweep", build: (section) => Sweep.build(section) });

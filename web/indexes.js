// The index-generation panel: a bundled game, its counting system, the plays (the eighteen, the
// four surrender plays, or every cell) and the cores; analyze indexes runs on the server
// (POST /api/indexes), then its table of indexes and the playing-tables file it wrote.
"use strict";

const Indexes = {
  id: null,
  timer: null,
  plays: [["i18", "the eighteen (i18)"], ["fab4", "the four surrender plays (fab4)"], ["all", "every cell"]],
  senses: { ">=": "at or above", "<=": "at or below" },
  playNames: { H: "hit", S: "stand", D: "double", P: "split", R: "surrender", I: "insure", "-": "–" },

  build(section) {
    const e = App.el;
    const examples = App.examples;
    const counts = examples.counts.find((c) => c.name === "COUNTS.DAT");
    const systems = counts ? counts.systems : [];
    const row = (label, control, field) => e("div", { class: "row" }, e("label", {}, label), control,
      e("span", { class: "fault", id: `indexes-fault-${field}` }));
    section.append(
      e("h2", {}, "Indexes"),
      e("p", { class: "note" }, "The count at which each deviation from basic strategy becomes the better play, " +
        "for the game's rules, decks and penetration, computed combinatorially on shoes dealt as a counter meets them."),
      e("fieldset", {}, e("legend", {}, "Game"),
        row("bundled game", e("select", { id: "indexes-game" },
          examples.settings.map((s) => e("option", { value: s.name, title: s.title }, s.name))), "settings"),
        row("counting system", e("select", { id: "indexes-system" },
          e("option", { value: "" }, "the game's systemName"),
          systems.map((s) => e("option", { value: s.name || s }, s.name || s))), "system"),
        row("plays", e("select", { id: "indexes-plays" }, this.plays.map(([v, t]) => e("option", { value: v }, t))), "plays"),
        row("cores (empty: all the server gives)", e("input", { type: "number", id: "indexes-jobs", min: 0 }), "jobs")),
      e("div", { class: "actions" },
        e("button", { type: "button", id: "indexes-start", class: "primary", onclick: () => this.start() }, "Generate"),
        " ", e("button", { type: "button", id: "indexes-stop", disabled: true, onclick: () => this.stop() }, "Stop"),
        " ", e("span", { class: "fault", id: "indexes-fault-start" })),
      e("div", { id: "indexes-watch", hidden: true },
        e("p", {}, e("span", { id: "indexes-state", class: "state" }), " ", e("span", { id: "indexes-progress" })),
        e("p", { class: "fault", id: "indexes-message" })),
      e("div", { id: "indexes-results", hidden: true }));
    const game = document.getElementById("indexes-game");
    const first = examples.settings.find((s) => s.name === "six-deck-s17-das-ls.settings") || examples.settings[0];
    if (first) game.value = first.name;
    if (systems.some((s) => (s.name || s) === "HILO")) document.getElementById("indexes-system").value = "HILO";
    document.getElementById("indexes-plays").value = "i18";
  },

  request() {
    const body = { settings: document.getElementById("indexes-game").value, plays: document.getElementById("indexes-plays").value };
    const system = document.getElementById("indexes-system").value;
    if (system !== "") body.system = system;
    const jobs = document.getElementById("indexes-jobs").value.trim();
    if (jobs !== "") body.jobs = Number(jobs);
    return body;
  },

  async start() {
    for (const node of document.querySelectorAll("#panel-indexes .fault")) node.textContent = "";
    try {
      const answer = await App.api("POST", "/api/indexes", this.request());
      this.watch(answer.id);
    } catch (error) {
      const field = error.body && error.body.field;
      const box = document.getElementById(`indexes-fault-${["settings", "system", "plays", "jobs"].includes(field) ? field : "start"}`);
      box.textContent = error.message;
    }
  },

  async stop() {
    if (this.id) await App.api("POST", `/api/indexes/${encodeURIComponent(this.id)}/stop`, {});
  },

  watch(id) {
    this.id = id;
    document.getElementById("indexes-watch").hidden = false;
    document.getElementById("indexes-results").hidden = true;
    document.getElementById("indexes-start").disabled = true;
    document.getElementById("indexes-stop").disabled = false;
    clearInterval(this.timer);
    this.timer = setInterval(() => this.poll(), 500);
    this.poll();
  },

  async poll() {
    try {
      this.update(await App.api("GET", `/api/indexes/${encodeURIComponent(this.id)}`));
    } catch (error) {
      document.getElementById("indexes-message").textContent = error.message;
    }
  },

  update(state) {
    const box = document.getElementById("indexes-state");
    box.textContent = state.state;
    box.className = `state ${state.state}`;
    document.getElementById("indexes-progress").textContent = state.progress || "";
    document.getElementById("indexes-message").textContent = state.message || "";
    if (state.state === "queued" || state.state === "running") return;
    clearInterval(this.timer);
    document.getElementById("indexes-start").disabled = false;
    document.getElementById("indexes-stop").disabled = true;
    if (Array.isArray(state.indexes)) this.showResults(state);
  },

  showResults(state) {
    const e = App.el, id = encodeURIComponent(state.id);
    const box = document.getElementById("indexes-results");
    box.hidden = false;
    const play = (p) => this.playNames[p] || p;
    const hand = (h) => (h === "insurance" ? "insurance" : h);
    box.replaceChildren(
      e("h3", {}, state.state === "stopped" ? "The indexes done before the stop" : "The indexes"),
      state.files.tables ? e("p", { class: "downloads" }, "Download: ",
        e("a", { id: "indexes-tables", href: `/api/indexes/${id}/tables?download=1` }, "the playing tables")) : null,
      e("table", { class: "counts", id: "indexes-table" },
        e("thead", {}, e("tr", {}, ["hand", "up card", "play", "basic play", "index", "standard error", "sense"]
          .map((h) => e("th", {}, h)))),
        e("tbody", {}, state.indexes.map((i) => e("tr", {},
          e("td", {}, hand(i.hand)), e("td", {}, i.up), e("td", {}, play(i.play)), e("td", {}, play(i.basic)),
          i.index === null
            ? e("td", { colspan: 3, class: "none", "data-column": "index" }, "no crossing in range")
            : [e("td", { "data-column": "index", "data-value": i.index }, App.fixed(i.index, 2)),
              e("td", { "data-column": "se" }, App.fixed(i.se, 2)),
              e("td", { "data-column": "sense" }, `${i.sense} (${this.senses[i.sense] || ""})`)])))));
  },
};

App.addPanel({ id: "indexes", title: "Indexes", build: (section) => Indexes.build(section) });

// The set-up panel: a game chosen from the bundled settings, its rules, players, count, strategy,
// bets by count, length, seed and cores in a form, every field checked by the server with the
// checks of simulate's settings text (POST /api/check) and its fault shown beside it.
"use strict";

const Setup = {
  text: "",         // the settings text the form edits
  tablesText: null, // an uploaded tables file, or null for a named one
  checkTimer: null,

  // The form's fields: the settings field each edits and how.
  fields: [
    { name: "decks", label: "decks", type: "number", min: 1 },
    { name: "shufflePoint", label: "cut card (cards dealt before the shuffle)", type: "number", min: 0 },
    { name: "players", label: "players at the table", type: "number", min: 1 },
    { name: "counterPosition", label: "the counter's seat (1 is first)", type: "number", min: 1 },
    { name: "maxShoes", label: "shoes to play", type: "number", min: 1 },
    { name: "randomSeed", label: "seed", type: "number" },
    { name: "reportName", label: "report name", type: "text" },
  ],
  // Rules that are flags of ruleBits.
  rules: [
    { flag: "dealerHitsSoft17", label: "dealer hits soft 17 (H17)" },
    { flag: "doubleAfterSplit", label: "double after split (DAS)" },
    { flag: "resplitAces", label: "resplit aces (RSA)" },
    { flag: "holeCardGame", label: "dealer takes a hole card", inverse: "no hole card (ENHC)" },
  ],

  build(section) {
    const e = App.el;
    const examples = App.examples;
    const game = e("select", { id: "game", onchange: () => this.loadGame() },
      examples.settings.map((s) => e("option", { value: s.name, title: s.title }, s.name)));
    const tables = e("select", { id: "tables", "data-field": "tables", onchange: () => { this.tablesText = null; this.check(); } },
      examples.tables.map((t) => e("option", { value: t.name }, t.source === "reports" ? `${t.name} (reports)` : t.name)));
    const upload = e("input", { type: "file", id: "tables-upload", accept: ".tbl,.txt", onchange: (ev) => this.upload(ev) });
    const systems = (examples.counts[0] || { systems: [] }).systems;
    const system = e("select", { id: "field-systemName", "data-field": "systemName", onchange: () => this.fromForm() },
      e("option", { value: "BASIC" }, "BASIC (no count)"), systems.map((s) => e("option", { value: s }, s)));
    const surrender = e("select", { id: "surrender", "data-field": "ruleBits", onchange: () => this.fromForm() },
      e("option", { value: "" }, "none"), e("option", { value: "lateSurrender" }, "late"),
      e("option", { value: "earlySurrender" }, "early"));
    const payoff = e("select", { id: "field-blackjackPays", "data-field": "blackjackPays", onchange: () => this.fromForm() },
      ["3:2", "6:5", "7:5", "2:1", "1:1"].map((p) => e("option", { value: p }, p)));

    const row = (label, control, field) => e("div", { class: "row" }, e("label", {}, label), control,
      e("span", { class: "fault", id: `fault-${field}` }));
    section.append(
      e("h2", {}, "Set-up"),
      e("div", { class: "columns" },
        e("fieldset", {}, e("legend", {}, "Game"),
          row("bundled game", game, "game"),
          e("p", { class: "note", id: "game-title" }),
          row("blackjack pays", payoff, "blackjackPays"),
          row("surrender", surrender, "surrender"),
          this.rules.map((r) => row(r.inverse || r.label,
            e("input", { type: "checkbox", id: `rule-${r.flag}`, onchange: () => this.fromForm() }), r.flag)),
          this.fields.map((f) => row(f.label, e("input", { type: f.type, id: `field-${f.name}`, "data-field": f.name, min: f.min,
            max: f.max, onchange: () => this.fromForm() }), f.name)),
          e("p", { class: "note", id: "penetration" })),
        e("fieldset", {}, e("legend", {}, "Count and strategy"),
          row("counting system", system, "systemName"),
          row("playing tables", tables, "tables"),
          row("or upload a tables file", upload, "upload"),
          e("h3", {}, "Bets by true count (units)"),
          e("table", { id: "ramp", class: "ramp" }),
          e("span", { class: "fault", id: "fault-betsByCount" }),
          e("div", {}, e("button", { type: "button", onclick: () => this.addRampRow() }, "add a row")),
          e("h3", {}, "Run"),
          row("cores (empty: one plain run)", e("input", { type: "number", id: "jobs", min: 0, max: 256, onchange: () => this.check() }), "jobs"))),
      e("details", {}, e("summary", {}, "The settings text (every field; the form edits it)"),
        e("textarea", { id: "settings-text", rows: 24, cols: 90, spellcheck: "false", oninput: () => { this.text = document.getElementById("settings-text").value; this.toForm(); } }),
        e("span", { class: "fault", id: "fault-settings" })),
      e("div", { class: "actions" },
        e("button", { type: "button", id: "start", class: "primary", onclick: () => this.start() }, "Start the run"),
        e("span", { class: "fault", id: "fault-start" }),
        e("ul", { id: "warnings", class: "warnings" })));
    const first = examples.settings.find((s) => s.name === "hilo-1-12.settings") || examples.settings[0];
    if (first) { game.value = first.name; this.loadGame(); }
  },

  get(name) { return SettingsText.get(this.text, name, App.examples.defaults); },
  set(name, value) { this.text = SettingsText.set(this.text, name, value); },

  async loadGame() {
    const name = document.getElementById("game").value;
    const info = App.examples.settings.find((s) => s.name === name);
    document.getElementById("game-title").textContent = info ? info.title : "";
    this.text = await App.api("GET", `/api/examples/${encodeURIComponent(name)}`);
    // The tables the example's comment names, when the examples have them.
    const named = this.text.match(/simulate\s[^\n]*?\s([\w.-]+\.tbl)/);
    const tables = document.getElementById("tables");
    if (named && [...tables.options].some((o) => o.value === named[1])) tables.value = named[1];
    this.tablesText = null;
    this.toForm();
  },

  // The form from the settings text.
  toForm() {
    document.getElementById("settings-text").value = this.text;
    for (const f of this.fields) document.getElementById(`field-${f.name}`).value = this.get(f.name) || "";
    const bits = SettingsText.flags(this.get("ruleBits"));
    for (const r of this.rules) {
      const on = bits.includes(r.flag);
      document.getElementById(`rule-${r.flag}`).checked = r.inverse ? !on : on;
    }
    document.getElementById("surrender").value = bits.includes("earlySurrender") ? "earlySurrender" : bits.includes("lateSurrender") ? "lateSurrender" : "";
    let pays = this.get("blackjackPays");
    if (!pays) pays = { 2: "1:1", 3: "3:2", 4: "2:1" }[this.get("blackjackPayHalves")] || "3:2";
    document.getElementById("field-blackjackPays").value = pays;
    document.getElementById("field-systemName").value = this.get("systemName") || "BASIC";
    this.drawRamp(SettingsText.parseTable(this.get("betsByCount")));
    this.showPenetration();
    this.check();
  },

  // The settings text from the form.
  fromForm() {
    for (const f of this.fields) {
      const value = document.getElementById(`field-${f.name}`).value.trim();
      if (value !== "" && value !== this.get(f.name)) this.set(f.name, value);
    }
    let bits = SettingsText.flags(this.get("ruleBits")).filter((b) => !["lateSurrender", "earlySurrender"].includes(b));
    for (const r of this.rules) {
      const box = document.getElementById(`rule-${r.flag}`).checked;
      const on = r.inverse ? !box : box;
      bits = bits.filter((b) => b !== r.flag);
      if (on) bits.push(r.flag);
    }
    const surrender = document.getElementById("surrender").value;
    if (surrender) bits.push(surrender);
    this.set("ruleBits", bits.join(", "));
    const pays = document.getElementById("field-blackjackPays").value;
    this.set("blackjackPayHalves", null);
    this.set("blackjackPays", pays);
    this.set("systemName", document.getElementById("field-systemName").value);
    const rows = this.readRamp();
    if (rows.length > 0) this.set("betsByCount", SettingsText.formatTable(rows));
    document.getElementById("settings-text").value = this.text;
    this.showPenetration();
    this.check();
  },

  showPenetration() {
    const decks = Number(this.get("decks")), cut = Number(this.get("shufflePoint"));
    const cards = decks * 52;
    document.getElementById("penetration").textContent =
      cards > 0 && cut > 0 ? `penetration ${(100 * cut / cards).toFixed(1)} % of ${cards} cards` : "";
  },

  drawRamp(rows) {
    const e = App.el;
    const table = document.getElementById("ramp");
    table.replaceChildren(e("tr", {}, e("th", {}, "from"), e("th", {}, "to"), e("th", {}, "bet"), e("th", {})));
    rows.forEach((r) => table.append(e("tr", { class: "ramp-row" },
      ["from", "to", "value"].map((k) => e("td", {}, e("input", { type: "number", class: `ramp-${k}`, value: r[k], onchange: () => this.fromForm() }))),
      e("td", {}, e("button", { type: "button", title: "remove the row", onclick: (ev) => { ev.target.closest("tr").remove(); this.fromForm(); } }, "×")))));
  },

  readRamp() {
    return [...document.querySelectorAll("#ramp .ramp-row")].map((tr) => ({
      from: Number(tr.querySelector(".ramp-from").value),
      to: Number(tr.querySelector(".ramp-to").value),
      value: Number(tr.querySelector(".ramp-value").value),
    })).filter((r) => Number.isFinite(r.from) && Number.isFinite(r.to) && Number.isFinite(r.value));
  },

  addRampRow() {
    const rows = this.readRamp();
    const last = rows.length ? rows[rows.length - 1] : { to: 0, value: 1 };
    rows.push({ from: last.to, to: last.to, value: last.value });
    this.drawRamp(rows);
  },

  async upload(event) {
    const file = event.target.files[0];
    if (!file) return;
    this.tablesText = await file.text();
    if (!this.tablesText.includes("\n")) this.tablesText += "\n";
    this.check();
  },

  // The body of POST /api/runs and /api/check.
  request() {
    const body = { settings: this.text, tables: this.tablesText !== null ? this.tablesText : document.getElementById("tables").value };
    const jobs = document.getElementById("jobs").value.trim();
    if (jobs !== "") body.jobs = Number(jobs);
    return body;
  },

  // Each fault beside its field; those of no field of the form beside the settings text.
  showFaults(faults) {
    for (const span of document.querySelectorAll("#panel-setup .fault")) span.textContent = "";
    for (const f of faults || []) {
      const alias = { ruleBits: "surrender", blackjackPayHalves: "blackjackPays" };
      const span = document.getElementById(`fault-${alias[f.field] || f.field}`) || document.getElementById("fault-settings");
      span.textContent = (span.textContent ? span.textContent + " " : "") + f.error;
    }
    document.getElementById("start").disabled = (faults || []).length > 0;
  },

  showWarnings(warnings) {
    document.getElementById("warnings").replaceChildren(...(warnings || []).map((w) => App.el("li", {}, w)));
  },

  check() {
    clearTimeout(this.checkTimer);
    this.checkTimer = setTimeout(async () => {
      try {
        const answer = await App.api("POST", "/api/check", this.request());
        this.showFaults(answer.faults);
        this.showWarnings(answer.warnings);
      } catch (e) {
        this.showFaults([{ field: "start", error: e.message }]);
      }
    }, 250);
  },

  async start() {
    try {
      const answer = await App.api("POST", "/api/runs", this.request());
      this.showWarnings(answer.warnings);
      Run.watch(answer.id);
      App.show("run");
    } catch (e) {
      this.showFaults(e.body && e.body.faults ? e.body.faults : [{ field: "start", error: e.message }]);
    }
  },
};

App.addPanel({ id: "setup", title: "Set-up", build: (section) => Setup.build(section) });

// The page's frame: the panels (each a tab), the API calls and the number formats they share.
// A panel is added with App.addPanel({id, title, build(element)}) from its own script; the sweep
// and index-generation panels join the same way.
"use strict";

const App = {
  panels: [],
  examples: null,  // GET /api/examples

  addPanel(panel) { this.panels.push(panel); },

  async start() {
    const tabs = document.getElementById("tabs");
    const main = document.getElementById("panels");
    try {
      this.examples = await this.api("GET", "/api/examples");
    } catch (e) {
      this.status(`The server did not answer: ${e.message}`);
      return;
    }
    for (const panel of this.panels) {
      const button = document.createElement("button");
      button.textContent = panel.title;
      button.id = `tab-${panel.id}`;
      button.addEventListener("click", () => this.show(panel.id));
      tabs.appendChild(button);
      const section = document.createElement("section");
      section.id = `panel-${panel.id}`;
      section.className = "panel";
      section.hidden = true;
      main.appendChild(section);
      panel.build(section);
    }
    if (typeof Chart === "undefined") this.status("Chart.js is not installed on the server (libjs-chart.js): no charts.");
    this.show(this.panels[0].id);
  },

  show(id) {
    for (const panel of this.panels) {
      document.getElementById(`panel-${panel.id}`).hidden = panel.id !== id;
      document.getElementById(`tab-${panel.id}`).classList.toggle("active", panel.id === id);
      if (panel.id === id && panel.shown) panel.shown();
    }
  },

  status(text) { document.getElementById("status").textContent = text; },

  // A call of the API: the parsed JSON answer, or an Error carrying the answer's body as .body.
  async api(method, path, body) {
    const options = { method, headers: {} };
    if (body !== undefined) {
      options.headers["Content-Type"] = "application/json";
      options.body = JSON.stringify(body);
    }
    const response = await fetch(path, options);
    const type = response.headers.get("Content-Type") || "";
    const answer = type.startsWith("application/json") ? await response.json() : await response.text();
    if (!response.ok) {
      const error = new Error((answer && answer.error) || `${response.status} ${response.statusText}`);
      error.body = answer;
      error.status = response.status;
      throw error;
    }
    return answer;
  },

  // Numbers as the page shows them: a fixed number of decimals, "–" for null.
  fixed(value, digits) {
    return value === null || value === undefined || Number.isNaN(value) ? "–" : Number(value).toFixed(digits);
  },
  percent(value, digits = 3) { return value === null || value === undefined ? "–" : `${this.fixed(value, digits)} %`; },
  whole(value) { return value === null || value === undefined ? "–" : Math.round(value).toLocaleString("en-US"); },
  seconds(value) {
    if (value === null || value === undefined) return "–";
    const s = Math.round(value);
    return s >= 3600 ? `${Math.floor(s / 3600)} h ${Math.floor((s % 3600) / 60)} min` : s >= 60 ? `${Math.floor(s / 60)} min ${s % 60} s` : `${s} s`;
  },

  // An element with attributes and children (text or nodes).
  el(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) {
      if (key === "class") node.className = value;
      else if (key.startsWith("on")) node.addEventListener(key.slice(2), value);
      else if (value !== undefined && value !== null && value !== false) node.setAttribute(key, value === true ? "" : value);
    }
    for (const child of children.flat()) {
      if (child !== null && child !== undefined) node.append(child instanceof Node ? child : String(child));
    }
    return node;
  },
};

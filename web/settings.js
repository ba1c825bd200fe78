// The settings text as the page edits it: one "name = value" line a field, '#' comments. The text
// stays the source of truth; the form reads fields from it and writes them back in place.
"use strict";

const SettingsText = {
  // The name a line sets, or "" for a blank line or a comment.
  nameOf(line) {
    const code = line.split("#")[0];
    const eq = code.indexOf("=");
    return eq < 0 ? "" : code.slice(0, eq).trim();
  },

  // The value of field name in text, else in defaults; undefined when neither gives it.
  get(text, name, defaults) {
    for (const source of [text, defaults || ""]) {
      let value;
      for (const line of source.split("\n")) {
        if (this.nameOf(line) === name) value = line.split("#")[0].slice(line.indexOf("=") + 1).trim();
      }
      if (value !== undefined) return value;
    }
    return undefined;
  },

  // text with field name set to value: its last line replaced (other lines of it removed), or a
  // line added at the end. A value of null removes the field.
  set(text, name, value) {
    const lines = text.replace(/\n+$/, "").split("\n");
    let last = -1;
    lines.forEach((line, i) => { if (this.nameOf(line) === name) last = i; });
    const out = [];
    lines.forEach((line, i) => {
      if (this.nameOf(line) !== name) out.push(line);
      else if (i === last && value !== null) out.push(`${name} = ${value}`);
    });
    if (last < 0 && value !== null) out.push(`${name} = ${value}`);
    return out.join("\n") + "\n";
  },

  // The flags of a bits field ("a, b, c") as a list.
  flags(value) {
    return (value || "").split(",").map((s) => s.trim()).filter((s) => s.length > 0);
  },

  // A count table "-90..1: 1, 2: 2, 5..90: 12" as rows {from, to, value}.
  parseTable(value) {
    const rows = [];
    for (const part of (value || "").split(",")) {
      const m = part.trim().match(/^(-?\d+)(?:\.\.(-?\d+))?\s*:\s*(-?[\d.]+)$/);
      if (m) rows.push({ from: Number(m[1]), to: Number(m[2] === undefined ? m[1] : m[2]), value: Number(m[3]) });
    }
    return rows;
  },

  // Rows back into a count table's text.
  formatTable(rows) {
    return rows.map((r) => (r.from === r.to ? `${r.from}: ${r.value}` : `${r.from}..${r.to}: ${r.value}`)).join(", ");
  },
};

// The charts of a run's results with Chart.js (served by the server from the system's copy):
// the advantage by count with its error bars, the share of rounds by count, and the bets beside
// the run's ramp, the SCORE-optimal one within its spread and the Kelly one. Each drawn chart is
// kept in Charts.drawn by its name.
"use strict";

const Charts = {
  drawn: {},

  // Error bars of the datasets that carry errorBars (one standard error a point, in y's unit).
  errorBarPlugin: {
    id: "errorBars",
    afterDatasetsDraw(chart) {
      const { ctx, scales } = chart;
      chart.data.datasets.forEach((dataset, i) => {
        if (!dataset.errorBars || !chart.isDatasetVisible(i)) return;
        const meta = chart.getDatasetMeta(i);
        ctx.save();
        ctx.strokeStyle = dataset.borderColor;
        ctx.lineWidth = 1;
        meta.data.forEach((point, j) => {
          const se = dataset.errorBars[j];
          const y = dataset.data[j] && dataset.data[j].y;
          if (se === null || se === undefined || y === null || y === undefined) return;
          const top = scales.y.getPixelForValue(y + se);
          const bottom = scales.y.getPixelForValue(y - se);
          ctx.beginPath();
          ctx.moveTo(point.x, top);
          ctx.lineTo(point.x, bottom);
          ctx.moveTo(point.x - 3, top);
          ctx.lineTo(point.x + 3, top);
          ctx.moveTo(point.x - 3, bottom);
          ctx.lineTo(point.x + 3, bottom);
          ctx.stroke();
        });
        ctx.restore();
      });
    },
  },

  colours: ["#1f6feb", "#d1242f", "#1a7f37", "#9a6700", "#8250df", "#bf3989"],

  // Draws (or draws again) the chart name into canvas.
  draw(name, canvas, config) {
    if (typeof Chart === "undefined") return null;
    if (this.drawn[name]) this.drawn[name].destroy();
    config.options = Object.assign({ animation: false, responsive: true, maintainAspectRatio: false }, config.options);
    config.plugins = [this.errorBarPlugin];
    this.drawn[name] = new Chart(canvas, config);
    return this.drawn[name];
  },

  // The rows of a twin's count table that saw rounds.
  playedRows(twin) { return (twin.counts || []).filter((r) => r.rounds > 0 && r.advantage !== null); },

  // The advantage by true count, one dataset a twin, with error bars.
  advantage(name, canvas, twins, labels) {
    const datasets = twins.map((twin, i) => {
      const rows = this.playedRows(twin);
      const colour = this.colours[i % this.colours.length];
      return {
        label: labels[i],
        data: rows.map((r) => ({ x: r.tc, y: r.advantage })),
        errorBars: rows.map((r) => r.advantageSe),
        borderColor: colour,
        backgroundColor: colour,
        showLine: true,
        pointRadius: 3,
      };
    });
    // The y axis holds the error bars whole.
    const ends = datasets.flatMap((d) => d.data.flatMap((p, j) => [p.y - (d.errorBars[j] || 0), p.y + (d.errorBars[j] || 0)]));
    return this.draw(name, canvas, {
      type: "scatter",
      data: { datasets },
      options: {
        scales: {
          x: { title: { display: true, text: "true count" } },
          y: { title: { display: true, text: "advantage, % of the initial bet" },
            suggestedMin: ends.length ? Math.min(...ends) : undefined, suggestedMax: ends.length ? Math.max(...ends) : undefined },
        },
      },
    });
  },

  // The share of rounds dealt at each true count.
  share(name, canvas, twin) {
    const rows = (twin.counts || []).filter((r) => r.roundsDealt > 0);
    return this.draw(name, canvas, {
      type: "bar",
      data: {
        labels: rows.map((r) => r.tc),
        datasets: [{ label: "rounds dealt, %", data: rows.map((r) => r.percentDealt), backgroundColor: this.colours[0] }],
      },
      options: { scales: { x: { title: { display: true, text: "true count" } }, y: { title: { display: true, text: "% of rounds" } } } },
    });
  },

  // The bet of a ramp's text ("-90..0: 1, 1: 2, 7..90: 12") at a count's index, or null.
  betAt(rampText, index) {
    const row = SettingsText.parseTable(rampText).find((r) => r.from <= index && index <= r.to);
    return row ? row.value : null;
  },

  // The ramps a run is compared with, each labelled: the run's own, the SCORE-optimal within its
  // spread and the Kelly ramp for its bank, from simulate summary's ramps (null where the game
  // loses) or, without them, the twin's optimal bets.
  rampsOf(twin, summary) {
    const optimal = twin.optimalBets || {};
    const spread = optimal.spread ? `${optimal.spread.min}-${optimal.spread.max}` : "";
    const ramps = (summary && summary.ramps) || {};
    const fromTwin = (key) => (index) => {
      const b = (optimal.bets || []).find((x) => x.index === index);
      return b ? b[key] : null;
    };
    const ramp = (key, label, fallback) => {
      const r = ramps[key];
      if (r && r.betsByCount) return { key, label, figures: r, bet: (index) => this.betAt(r.betsByCount, index) };
      if (summary && summary.ramps) return { key, label, figures: null, bet: null };
      return { key, label, figures: null, bet: fallback };
    };
    return [
      ramp("run", "the run's ramp", fromTwin("runBet")),
      ramp("score", `SCORE-optimal ramp within the spread ${spread}`.trim(), null),
      ramp("kelly", `Kelly ramp for the bank of ${optimal.bank === undefined ? "–" : optimal.bank}`, fromTwin("bet")),
    ];
  },

  // The run's bets beside the SCORE-optimal and the Kelly ramps at each count dealt.
  bets(name, canvas, twin, summary) {
    const rows = (twin.counts || []).filter((r) => r.roundsDealt > 0);
    const datasets = this.rampsOf(twin, summary).filter((r) => r.bet).map((r, i) => ({
      label: r.label, data: rows.map((row) => r.bet(row.index)), backgroundColor: this.colours[[0, 2, 3][i] ?? i],
    }));
    if (!datasets.length) return null;
    return this.draw(name, canvas, {
      type: "bar",
      data: { labels: rows.map((r) => r.tc), datasets },
      options: { scales: { x: { title: { display: true, text: "true count" } }, y: { title: { display: true, text: "units" } } } },
    });
  },
};

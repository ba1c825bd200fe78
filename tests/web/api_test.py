#!/usr/bin/env python3
"""The JSON API of simulate serve, endpoint by endpoint, its refusals included.

Starts simulate-serve on a free port of the loopback with a fresh reports directory and drives it
with plain HTTP requests.   Usage: api_test.py BIN_DIR
"""
import concurrent.futures
import http.client
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BIN = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin"
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")

# A short Hi-Lo game (the bundled one, cut to 2000 shoes) and a long one, stopped by the tests.
with open(os.path.join(EXAMPLES, "hilo-1-12.settings"), encoding="utf-8") as f:
    HILO = f.read()
SHORT = re.sub(r"(?m)^maxShoes = .*$", "maxShoes = 2000", HILO)
LONG = re.sub(r"(?m)^maxShoes = .*$", "maxShoes = 50000000", HILO)


class Server:
    """A simulate-serve process on a free port, with its reports directory."""

    def __init__(self, reports, *extra):
        self.reports = reports
        self.process = subprocess.Popen([os.path.join(BIN, "simulate-serve"), "--port", "0", "--reports", reports, *extra],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if "open http://127.0.0.1:" not in line:
            raise RuntimeError("simulate-serve did not start: " + line + self.process.stderr.read())
        self.port = int(line.split("http://127.0.0.1:")[1].split("/")[0])

    def request(self, method, path, body=None, headers=None, raw=None):
        """(status, parsed JSON or text, response headers) of one request."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        data = raw if raw is not None else (None if body is None else json.dumps(body).encode())
        connection.request(method, path, body=data, headers=headers or {})
        response = connection.getresponse()
        text = response.read().decode("utf-8", "replace")
        connection.close()
        kind = response.getheader("Content-Type", "")
        return response.status, (json.loads(text) if kind.startswith("application/json") else text), response

    def wait_for(self, run, states, seconds=60):
        """The run's state once it is one of states."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            status, state, _ = self.request("GET", "/api/runs/" + run)
            if status == 200 and state["state"] in states:
                return state
            time.sleep(0.1)
        raise AssertionError(f"run {run} did not reach {states}: {state}")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            self.process.wait(timeout=60)
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode


class ServeTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="serve-api-")
        self.reports = os.path.join(self.dir, "reports")
        self.server = Server(self.reports)

    def tearDown(self):
        self.server.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, settings, tables="hilo.tbl", **more):
        status, answer, headers = self.server.request("POST", "/api/runs", {"settings": settings, "tables": tables, **more})
        self.assertEqual(status, 201, answer)
        self.assertEqual(headers.getheader("Location"), "/api/runs/" + answer["id"])
        return answer["id"]


class PageAndExamples(ServeTest):
    def test_version_page_and_chart_library(self):
        self.assertEqual(self.server.request("GET", "/api")[1]["api"], 1)
        status, page, headers = self.server.request("GET", "/")
        self.assertEqual(status, 200)
        self.assertIn('<script src="vendor/chart.js">', page)
        self.assertIn("default-src 'self'", headers.getheader("Content-Security-Policy"))
        status, _, headers = self.server.request("GET", "/app.js")
        self.assertEqual((status, headers.getheader("Content-Type")), (200, "text/javascript; charset=utf-8"))
        if os.path.isdir("/usr/share/javascript/chart.js"):
            status, script, _ = self.server.request("GET", "/vendor/chart.js")
            self.assertEqual(status, 200)
            self.assertIn("Chart", script[:2000])

    def test_examples_list_the_bundled_inputs(self):
        status, examples, _ = self.server.request("GET", "/api/examples")
        self.assertEqual(status, 200)
        self.assertIn("hilo-1-12.settings", [s["name"] for s in examples["settings"]])
        self.assertIn({"name": "hilo.tbl", "source": "examples"}, examples["tables"])
        counts = {c["name"]: c["systems"] for c in examples["counts"]}
        self.assertTrue({"HILO", "KO", "RED7"} <= set(counts["COUNTS.DAT"]))
        self.assertIn("decks = 6", examples["defaults"])
        status, text, _ = self.server.request("GET", "/api/examples/hilo-1-12.settings")
        self.assertEqual((status, text), (200, HILO))

    def test_no_file_outside_the_examples_and_the_page(self):
        outside = os.path.join(self.dir, "secret.tbl")
        with open(outside, "w", encoding="utf-8") as f:
            f.write("secret\n")
        os.makedirs(self.reports, exist_ok=True)
        os.symlink(outside, os.path.join(self.reports, "link.tbl"))
        for path in ["/api/examples/..%2F..%2Fetc%2Fpasswd", "/api/examples/%2Fetc%2Fpasswd", "/api/examples/link.tbl",
                     "/..%2F..%2Fetc%2Fpasswd", "/.hidden", "/api/examples/.%2E%2Fweb%2Findex.html"]:
            status, answer, _ = self.server.request("GET", path)
            self.assertEqual(status, 404, path)
            self.assertNotIn("secret", json.dumps(answer))


class RequestsRefused(ServeTest):
    def test_a_foreign_host_or_origin_is_refused(self):
        port = self.server.port
        for headers in [{"Host": f"attacker.example:{port}"}, {"Host": "127.0.0.1:1"},
                        {"Origin": "http://attacker.example"}, {"Origin": f"http://attacker.example:{port}"}]:
            status, answer, _ = self.server.request("GET", "/api/runs", headers=headers)
            self.assertEqual(status, 403, headers)
            self.assertIn("error", answer)
        status, _, _ = self.server.request("POST", "/api/runs", {"settings": SHORT, "tables": "hilo.tbl"},
                                           headers={"Origin": "http://attacker.example"})
        self.assertEqual(status, 403)
        for headers in [{"Host": f"localhost:{port}"}, {"Origin": f"http://127.0.0.1:{port}"}]:
            self.assertEqual(self.server.request("GET", "/api/runs", headers=headers)[0], 200, headers)

    def test_a_body_over_one_megabyte_is_refused(self):
        body = json.dumps({"settings": "#" * (1 << 20), "tables": "hilo.tbl"}).encode()
        status, answer, _ = self.server.request("POST", "/api/runs", raw=body, headers={"Content-Type": "application/json"})
        self.assertEqual(status, 413)
        self.assertIn("1 MB", answer["error"])
        self.assertEqual(self.server.request("GET", "/api/runs")[1]["runs"], [])

    def test_bad_settings_name_their_field_and_line(self):
        # Line 2 asks for 20 decks (1040 cards; the shoe holds at most 1000); line 3 names no field.
        cases = [("players = 2\ndecks = 20\n", "decks", 2), ("players = 2\n\nfoo = 1\n", "foo", 3),
                 ("systemName = NOPE\n", "systemName", 1), ("players = 10\n", "players", 1)]
        for settings, field, line in cases:
            status, answer, _ = self.server.request("POST", "/api/runs", {"settings": settings, "tables": "hilo.tbl"})
            self.assertEqual(status, 400, settings)
            self.assertEqual((answer["field"], answer["line"]), (field, line), answer)
            self.assertTrue(answer["error"].startswith(f"settings:{line}: "), answer["error"])
        # A field left out is named without a line: two decks hold 104 cards, the default cut card is 234.
        status, answer, _ = self.server.request("POST", "/api/runs", {"settings": "decks = 2\n", "tables": "hilo.tbl"})
        self.assertEqual((status, answer["field"], answer["line"]), (400, "shufflePoint", None))
        self.assertEqual(self.server.request("GET", "/api/runs")[1]["runs"], [])

    def test_a_traversal_in_a_tables_name_is_refused(self):
        outside = os.path.join(self.dir, "outside.tbl")
        shutil.copy(os.path.join(EXAMPLES, "hilo.tbl"), outside)
        os.makedirs(self.reports, exist_ok=True)
        os.symlink(outside, os.path.join(self.reports, "escape.tbl"))
        for name in ["../examples/hilo.tbl", "../../outside.tbl", outside, "..", "escape.tbl", "hilo.tbl/..", ".serve"]:
            status, answer, _ = self.server.request("POST", "/api/runs", {"settings": SHORT, "tables": name})
            self.assertEqual((status, answer["field"]), (400, "tables"), name)
        status, answer, _ = self.server.request("POST", "/api/runs", {"settings": SHORT, "tables": "hilo.tbl",
                                                                      "counts": "../COUNTS.DAT"})
        self.assertEqual((status, answer["field"]), (400, "counts"))

    def test_malformed_requests(self):
        cases = [(b"{not json", "body"), (b"[]", "body"), (b'{"tables": "hilo.tbl"}', "settings"),
                 (b'{"settings": "", "tables": ""}', "tables"), (b'{"settings": "", "tables": "hilo.tbl", "jobs": -1}', "jobs"),
                 (b'{"settings": "", "tables": "hilo.tbl", "ini": {"H17": 1}}', "ini"),
                 (b'{"settings": "", "tables": "hilo.tbl", "ini": {"BAD NAME": true}}', "ini"),
                 (b'{"settings": "", "tables": "hilo.tbl", "build": "sh"}', "build"),
                 (b'{"settings": "", "tables": "hilo.tbl", "other": 1}', "other")]
        for raw, field in cases:
            status, answer, _ = self.server.request("POST", "/api/runs", raw=raw)
            self.assertEqual((status, answer.get("field")), (400, field), raw)

    def test_an_unknown_run(self):
        for method, path in [("GET", "/api/runs/nope"), ("GET", "/api/runs/nope/events"), ("POST", "/api/runs/nope/stop"),
                             ("GET", "/api/runs/nope/report"), ("GET", "/api/runs/nope/json"), ("GET", "/api/runs/nope/csv"),
                             ("GET", "/api/runs/..%2F..%2Fetc"), ("GET", "/api/nothing")]:
            status, answer, _ = self.server.request(method, path)
            self.assertEqual(status, 404, path)
            self.assertIn("error", answer)

    def test_check_answers_without_starting(self):
        status, answer, _ = self.server.request("POST", "/api/check", {"settings": SHORT, "tables": "hilo.tbl"})
        self.assertEqual((status, answer["ok"], answer["faults"]), (200, True, []))
        status, answer, _ = self.server.request("POST", "/api/check", {"settings": "decks = 20\n", "tables": "hilo.tbl"})
        self.assertEqual((status, answer["ok"]), (200, False))
        self.assertIn(("decks", 1), [(f["field"], f["line"]) for f in answer["faults"]])
        self.assertEqual(self.server.request("GET", "/api/runs")[1]["runs"], [])


class Runs(ServeTest):
    def test_a_run_from_start_to_report(self):
        run = self.start(SHORT, ini={"DAS": True})
        state = self.server.wait_for(run, ["finished", "failed"])
        self.assertEqual((state["state"], state["status"]), ("finished", 0), state)
        twin = state["results"]
        self.assertEqual(twin["main"]["shoesPlayed"], 2000)
        self.assertEqual(twin["inputs"]["iniVariables"]["DAS"], True)
        self.assertEqual(state["progress"]["shoes"], 2000)
        # The run's three files, as written into the reports directory.
        report = state["report"]
        self.assertTrue(os.path.isfile(os.path.join(self.reports, report)))
        self.assertFalse(os.path.exists(os.path.join(self.reports, ".serve", run)))  # its working area is gone
        status, text, _ = self.server.request("GET", f"/api/runs/{run}/report")
        self.assertEqual(status, 200)
        with open(os.path.join(self.reports, report), encoding="latin-1", newline="") as f:
            self.assertEqual(text, f.read())
        self.assertEqual(self.server.request("GET", f"/api/runs/{run}/json")[1], twin)
        status, csv, headers = self.server.request("GET", f"/api/runs/{run}/csv?download=1")
        self.assertEqual(status, 200)
        self.assertIn("attachment", headers.getheader("Content-Disposition"))
        self.assertEqual(len(csv.strip().split("\n")), 1 + len(twin["counts"]))
        listed = self.server.request("GET", "/api/runs")[1]["runs"]
        self.assertEqual([(r["id"], r["state"]) for r in listed], [(run, "finished")])
        self.assertEqual(listed[0]["summary"]["advantage"], twin["main"]["initialBetAdvantage"])

    def test_summary_gives_the_ramps_beside_the_run(self):
        run = self.start(SHORT)
        twin = self.server.wait_for(run, ["finished", "failed"])["results"]
        status, summary, _ = self.server.request("GET", f"/api/runs/{run}/summary")
        self.assertEqual(status, 200, summary)
        self.assertEqual(set(summary["ramps"]), {"score", "kelly", "run"})
        self.assertAlmostEqual(summary["di"], twin["performance"]["di"], places=9)
        # The SCORE-optimal ramp within the spread is at least as good as the run's own (1-12 too).
        self.assertGreaterEqual(summary["ramps"]["score"]["di"], summary["ramps"]["run"]["di"] - 1e-9)
        self.assertEqual(self.server.request("GET", "/api/runs/run-none/summary")[0], 404)

    def test_a_losing_game_has_no_optimal_ramp(self):
        # A flat bet of one unit where a blackjack pays 6:5, which costs some 1.4 % of the bet: more
        # than the count's plays win back at a flat bet, so that no ramp within 1-1 wins.
        flat = re.sub(r"(?m)^betsByCount = .*$", "betsByCount = -90..90: 1", SHORT)
        flat = re.sub(r"(?m)^maxShoes = .*$", "maxShoes = 20000", flat)
        flat = re.sub(r"(?m)^blackjackPayHalves = .*$", "blackjackPays = 6:5", flat)
        run = self.start(flat)
        self.assertEqual(self.server.wait_for(run, ["finished", "failed"])["state"], "finished")
        status, summary, _ = self.server.request("GET", f"/api/runs/{run}/summary")
        self.assertEqual(status, 200, summary)
        self.assertLess(summary["win_per_round"], 0)
        self.assertIsNone(summary["score"])
        self.assertIsNone(summary["n0"])
        self.assertIsNone(summary["ramps"]["score"])

    def test_events_stream_the_state_until_the_end(self):
        run = self.start(SHORT)
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=60)
        connection.request("GET", f"/api/runs/{run}/events")
        response = connection.getresponse()
        self.assertEqual(response.getheader("Content-Type"), "text/event-stream")
        events = [json.loads(line[6:]) for line in response.read().decode().split("\n") if line.startswith("data: ")]
        connection.close()
        self.assertEqual(events[-1]["state"], "finished")
        self.assertEqual(events[-1]["results"]["main"]["shoesPlayed"], 2000)

    def test_stop_ends_a_run_with_the_report_of_what_was_played(self):
        run = self.start(LONG)
        self.wait_for_progress(run)
        status, answer, _ = self.server.request("POST", f"/api/runs/{run}/stop")
        self.assertEqual((status, answer["id"]), (202, run))
        state = self.server.wait_for(run, ["stopped", "finished", "failed", "abandoned"])
        self.assertEqual((state["state"], state["status"]), ("stopped", 5), state)
        played = state["results"]["main"]["shoesPlayed"]
        self.assertTrue(0 < played < 50000000)
        self.assertEqual(self.server.request("GET", f"/api/runs/{run}/report")[0], 200)

    def wait_for_progress(self, run):
        deadline = time.time() + 30
        while time.time() < deadline:
            state = self.server.request("GET", "/api/runs/" + run)[1]
            if state["state"] == "running" and state["progress"] and state["progress"]["rounds"]:
                return state
            time.sleep(0.1)
        self.fail(f"no progress of {run}")

    def test_a_run_that_fails_shows_the_engine_message(self):
        # The engine refuses a playing-tables text it cannot compile.
        run = self.start(SHORT, tables="DEFTBL HHT ( 1 2 3 ;\nnot a table\n")
        state = self.server.wait_for(run, ["finished", "failed", "stopped", "abandoned"])
        self.assertEqual(state["state"], "failed")
        self.assertNotEqual(state["status"], 0)
        # The engine's own message names the file and the table at fault.
        self.assertIn("playing tables", state["message"].lower())
        self.assertIn("HHT", state["message"])
        self.assertEqual(self.server.request("GET", f"/api/runs/{run}/report")[0], 404)

    def test_a_browser_closed_mid_run_leaves_the_server_running(self):
        run = self.start(LONG)
        self.wait_for_progress(run)
        for _ in range(3):
            connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
            connection.request("GET", f"/api/runs/{run}/events")
            response = connection.getresponse()
            self.assertTrue(response.readline().startswith(b"data: "))
            connection.sock.close()
            connection.close()
        time.sleep(1.5)  # the server writes to the closed sockets meanwhile
        self.assertEqual(self.server.request("GET", "/api")[0], 200)
        self.assertEqual(self.server.request("GET", f"/api/runs/{run}")[1]["state"], "running")
        self.server.request("POST", f"/api/runs/{run}/stop")
        self.assertEqual(self.server.wait_for(run, ["stopped", "failed"])["state"], "stopped")

    def test_reports_of_the_directory_are_runs_too(self):
        run = self.start(SHORT)
        report = self.server.wait_for(run, ["finished", "failed"])["report"]
        self.server.stop()
        self.server = Server(self.reports)
        listed = self.server.request("GET", "/api/runs")[1]["runs"]
        self.assertEqual([r["id"] for r in listed], [report])
        state = self.server.request("GET", "/api/runs/" + report)[1]
        self.assertEqual((state["state"], state["results"]["report"]), ("finished", report))
        self.assertEqual(self.server.request("GET", f"/api/runs/{report}/csv")[0], 200)
        self.assertEqual(self.server.request("POST", f"/api/runs/{report}/stop")[0], 404)


class Command(unittest.TestCase):
    def test_simulate_serve_starts_the_server_or_names_the_package_it_needs(self):
        help_text = subprocess.run([os.path.join(BIN, "simulate"), "serve", "--help"], capture_output=True, text=True)
        self.assertEqual(help_text.returncode, 0, help_text.stderr)
        self.assertIn("Usage: simulate serve", help_text.stdout)
        with tempfile.TemporaryDirectory() as alone:
            shutil.copy(os.path.join(BIN, "simulate"), alone)
            missing = subprocess.run([os.path.join(alone, "simulate"), "serve"], capture_output=True, text=True)
        self.assertEqual(missing.returncode, 1)
        self.assertIn("libcpp-httplib-dev", missing.stderr)


class Queue(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="serve-queue-")
        self.reports = os.path.join(self.dir, "reports")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_runs_beyond_the_limit_wait_and_ctrl_c_stops_them_with_reports(self):
        server = Server(self.reports, "--runs", "1")
        try:
            ids = [server.request("POST", "/api/runs", {"settings": LONG, "tables": "hilo.tbl"})[1]["id"] for _ in range(2)]
            server.wait_for(ids[0], ["running"])
            time.sleep(0.5)
            self.assertEqual(server.request("GET", "/api/runs/" + ids[1])[1]["state"], "queued")
            status, answer, _ = server.request("POST", f"/api/runs/{ids[1]}/stop")
            self.assertEqual((status, answer["state"]), (202, "stopped"))
            self.assertEqual(server.request("GET", "/api/runs/" + ids[1])[1]["files"]["report"], False)
            deadline = time.time() + 30
            while not server.request("GET", "/api/runs/" + ids[0])[1]["progress"] and time.time() < deadline:
                time.sleep(0.1)
        finally:
            status = server.stop()
        # Ctrl-C of the server: the running run ended with the report of what was played.
        self.assertEqual(status, 0)
        reports = [n for n in os.listdir(self.reports) if n.startswith("HILO112.") and n[8:].isdigit()]
        self.assertEqual(len(reports), 1, os.listdir(self.reports))
        with open(os.path.join(self.reports, reports[0] + ".json"), encoding="utf-8") as f:
            self.assertGreater(json.load(f)["main"]["shoesPlayed"], 0)

    def test_the_queue_has_a_limit(self):
        server = Server(self.reports, "--runs", "1")
        try:
            # One run plays, 64 wait: the next is refused until one of them is stopped.
            first = server.request("POST", "/api/runs", {"settings": LONG, "tables": "hilo.tbl"})[1]["id"]
            server.wait_for(first, ["running"])
            answers = [server.request("POST", "/api/runs", {"settings": LONG, "tables": "hilo.tbl"}) for _ in range(65)]
            self.assertEqual([a[0] for a in answers], [201] * 64 + [429])
            self.assertIn("waiting", answers[-1][1]["error"])
            server.request("POST", f"/api/runs/{answers[-2][1]['id']}/stop")
            self.assertEqual(server.request("POST", "/api/runs", {"settings": SHORT, "tables": "hilo.tbl"})[0], 201)
        finally:
            self.assertEqual(server.stop(), 0)

    def test_requests_at_once_never_pass_the_limit(self):
        # One job of the kind plays; then more requests than may wait arrive together, on as many
        # connections: exactly the limit of them wait, the others are refused.
        long_sweep = penetrations(["65 %", "85 %"], shoes=50000000)
        long_indexes = {"settings": "six-deck-s17-das-ls.settings", "jobs": 1, "system": "HILO"}
        cases = [("/api/runs", {"settings": LONG, "tables": "hilo.tbl"}, 64),
                 ("/api/sweeps", long_sweep, 8),
                 ("/api/indexes", long_indexes, 16)]
        for path, body, limit in cases:
            with self.subTest(path=path):
                server = Server(self.reports, "--runs", "1", "--jobs", "1")
                try:
                    first = server.request("POST", path, body)[1]["id"]
                    deadline = time.time() + 60
                    while server.request("GET", f"{path}/{first}")[1]["state"] != "running" and time.time() < deadline:
                        time.sleep(0.1)
                    with concurrent.futures.ThreadPoolExecutor(max_workers=limit + 8) as pool:
                        statuses = list(pool.map(lambda _: server.request("POST", path, body)[0], range(limit + 8)))
                    self.assertEqual((statuses.count(201), statuses.count(429)), (limit, 8), statuses)
                    listed = server.request("GET", path)[1][path.split("/")[-1]]
                    self.assertEqual(sum(1 for j in listed if j["state"] == "queued"), limit)
                finally:
                    self.assertEqual(server.stop(), 0)


def penetrations(values, shoes=2000, **more):
    """A sweep of the short Hi-Lo game over these penetrations."""
    return {"settings": SHORT, "tables": "hilo.tbl", "vary": [{"field": "penetration", "values": values}],
            "shoes": shoes, "jobs": 2, **more}


class Sweeps(ServeTest):
    def wait_for_sweep(self, sweep, states, seconds=60):
        deadline = time.time() + seconds
        while time.time() < deadline:
            status, state, _ = self.server.request("GET", "/api/sweeps/" + sweep)
            if status == 200 and state["state"] in states:
                return state
            time.sleep(0.1)
        raise AssertionError(f"sweep {sweep} did not reach {states}: {state}")

    def test_a_sweep_of_two_penetrations_from_start_to_table(self):
        status, answer, headers = self.server.request("POST", "/api/sweeps", penetrations(["65 %", "85 %"]))
        self.assertEqual(status, 201, answer)
        self.assertEqual(answer["points"], 2)
        sweep = answer["id"]
        self.assertEqual(headers.getheader("Location"), "/api/sweeps/" + sweep)
        state = self.wait_for_sweep(sweep, ["finished", "failed", "stopped"])
        self.assertEqual(state["state"], "finished", state["message"])
        self.assertEqual(state["points"], {"done": 2, "total": 2})
        self.assertEqual(state["varied"], ["penetration"])
        rows = state["rows"]
        self.assertEqual([r["penetration"] for r in rows], ["65 %", "85 %"])
        # 2000 shoes each: a deeper cut card deals more rounds from the same shoes.
        self.assertGreater(rows[1]["rounds"], rows[0]["rounds"])
        for row in rows:
            self.assertFalse(os.path.isabs(row["twin"]), row["twin"])
            self.assertTrue(os.path.isfile(os.path.join(self.reports, row["twin"])), row["twin"])
        # The CSV's columns: the varied field, then the figures of every point.
        status, csv, _ = self.server.request("GET", f"/api/sweeps/{sweep}/csv")
        self.assertEqual(status, 200)
        lines = csv.strip().split("\n")
        self.assertEqual(lines[0], "penetration,rounds,advantage,advantage_se,win_per_round,sd_per_round,di,score,n0,ror")
        self.assertEqual([line.split(",")[:2] for line in lines[1:]], [[r["penetration"], str(r["rounds"])] for r in rows])
        status, table, _ = self.server.request("GET", f"/api/sweeps/{sweep}/json")
        self.assertEqual(status, 200)
        self.assertEqual([p["rounds"] for p in table["points"]], [r["rounds"] for r in rows])
        listed = self.server.request("GET", "/api/sweeps")[1]["sweeps"]
        self.assertEqual([(s["id"], s["state"]) for s in listed], [(sweep, "finished")])
        self.assertNotIn("rows", listed[0])
        # A server started later on the same reports directory lists the finished sweep too.
        self.server.stop()
        self.server = Server(self.reports)
        listed = self.server.request("GET", "/api/sweeps")[1]["sweeps"]
        self.assertEqual([(s["id"], s["state"], s["varied"], s["points"]) for s in listed],
                         [(sweep, "finished", ["penetration"], {"done": 2, "total": 2})])
        self.assertEqual(self.server.request("GET", f"/api/sweeps/{sweep}")[1]["rows"], rows)
        self.assertEqual(self.server.request("GET", f"/api/sweeps/{sweep}/csv")[1], csv)

    def test_bad_sweeps_name_what_is_wrong(self):
        many = [{"field": "penetration", "values": ["60 %", "65 %", "70 %", "75 %", "80 %"]},
                {"field": "decks", "values": [1, 2, 4, 6, 8]}]
        cases = [
            (penetrations(["65 %"], vary=[{"field": "decs", "values": [4, 6]}]), "vary", "decs"),
            (penetrations(["65 %"], vary=[{"field": "decks", "values": []}]), "vary", "empty"),
            (penetrations(["65 %"], vary=[]), "vary", "vary"),
            (penetrations(["65 %"], vary=[{"field": "decks"}]), "vary", "values"),
            (penetrations(["65 %"], vary=many), "vary", "25 points"),
            (penetrations(["65 %"], vary=[{"field": "decks", "values": [6, None]}]), "vary", "a text, a number"),
            (penetrations(["65 %"], vary=[{"field": "H17", "values": [True, "sometimes"]}]), "vary", "TRUE or FALSE"),
            (penetrations(["65 %"], shoes=0), "shoes", "shoes"),
            (penetrations(["65 %"], tables="../../etc/passwd"), "tables", "plain file name"),
            (penetrations(["65 %"], settings=SHORT.replace("decks = 6", "decks = 0")), "decks", "decks"),
            (penetrations(["65 %"], colour="red"), "colour", "unknown key"),
        ]
        for body, field, words in cases:
            with self.subTest(field=field, words=words):
                status, answer, _ = self.server.request("POST", "/api/sweeps", body)
                self.assertEqual(status, 400, answer)
                self.assertEqual(answer["field"], field, answer)
                self.assertIn(words, answer["error"])
        self.assertEqual(self.server.request("GET", "/api/sweeps")[1]["sweeps"], [])
        self.assertFalse(os.path.exists(os.path.join(self.reports, "sweeps")) and
                         os.listdir(os.path.join(self.reports, "sweeps")))

    def test_an_unknown_sweep_and_a_foreign_host(self):
        for method, path in [("GET", "/api/sweeps/sweep-none"), ("POST", "/api/sweeps/sweep-none/stop"),
                             ("GET", "/api/sweeps/sweep-none/csv"), ("GET", "/api/sweeps/sweep-none/json")]:
            status, answer, _ = self.server.request(method, path, {} if method == "POST" else None)
            self.assertEqual(status, 404, path)
            self.assertIn("sweep-none", answer["error"])
        status, _, _ = self.server.request("POST", "/api/sweeps", penetrations(["65 %"]),
                                           headers={"Host": f"attacker.example:{self.server.port}"})
        self.assertEqual(status, 403)
        status, _, _ = self.server.request("POST", "/api/sweeps", raw=b"{" + b" " * (1 << 20) + b"}",
                                           headers={"Content-Type": "application/json"})
        self.assertEqual(status, 413)
        self.assertEqual(self.server.request("GET", "/api/sweeps")[1]["sweeps"], [])

    def test_one_sweep_at_a_time(self):
        long = penetrations(["65 %", "85 %"], shoes=50000000)
        first = self.server.request("POST", "/api/sweeps", long)[1]["id"]
        second = self.server.request("POST", "/api/sweeps", long)[1]["id"]
        self.wait_for_sweep(first, ["running"])
        time.sleep(0.5)  # a few looks of the server at its sweeps
        self.assertEqual(self.server.request("GET", "/api/sweeps/" + second)[1]["state"], "queued")
        self.assertEqual(self.server.request("POST", f"/api/sweeps/{second}/stop", {})[1]["state"], "stopped")
        self.server.request("POST", f"/api/sweeps/{first}/stop", {})
        self.assertEqual(self.wait_for_sweep(first, ["stopped", "failed", "finished"])["state"], "stopped")
        state = self.server.request("GET", "/api/sweeps/" + second)[1]
        self.assertEqual((state["state"], state["message"]), ("stopped", "stopped before it started"))

    def test_stop_ends_a_sweep_and_keeps_no_table(self):
        status, answer, _ = self.server.request("POST", "/api/sweeps", penetrations(["65 %", "85 %"], shoes=50000000))
        self.assertEqual(status, 201, answer)
        sweep = answer["id"]
        deadline = time.time() + 30
        while time.time() < deadline:
            state = self.server.request("GET", "/api/sweeps/" + sweep)[1]
            progress = (state["current"] or {}).get("progress")
            if progress and progress["rounds"]:
                break
            time.sleep(0.1)
        self.assertEqual(state["current"]["point"], 1, state)
        self.assertEqual(state["current"]["label"], "penetration=65 %")
        self.assertGreater(state["current"]["progress"]["rounds"], 0)
        self.assertEqual(self.server.request("POST", f"/api/sweeps/{sweep}/stop", {})[0], 202)
        state = self.wait_for_sweep(sweep, ["stopped", "failed", "finished"])
        self.assertEqual(state["state"], "stopped", state)
        self.assertEqual(state["points"]["done"], 0)
        self.assertIsNone(state["rows"])
        self.assertEqual(self.server.request("GET", f"/api/sweeps/{sweep}/csv")[0], 404)


class Indexes(ServeTest):
    """Index generation: analyze indexes run by the server on a bundled game."""

    GAME = "six-deck-s17-das-ls.settings"  # six decks, S17, DAS, late surrender

    def wait_for_indexes(self, job, states, seconds=60):
        deadline = time.time() + seconds
        while time.time() < deadline:
            status, state, _ = self.server.request("GET", "/api/indexes/" + job)
            if status == 200 and state["state"] in states:
                return state
            time.sleep(0.1)
        raise AssertionError(f"index generation {job} did not reach {states}: {state}")

    def test_the_four_surrender_plays_from_start_to_table(self):
        status, answer, headers = self.server.request(
            "POST", "/api/indexes", {"settings": self.GAME, "plays": "fab4", "jobs": 4, "system": "HILO"})
        self.assertEqual(status, 201, answer)
        job = answer["id"]
        self.assertEqual(headers.getheader("Location"), "/api/indexes/" + job)
        state = self.wait_for_indexes(job, ["finished", "failed", "stopped"])
        self.assertEqual(state["state"], "finished", state)
        cells = {(i["hand"], i["up"]): i for i in state["indexes"]}
        # The four surrender plays: 14 and 15 against a ten, 15 against 9 and an ace.
        self.assertEqual(set(cells), {("14", "T"), ("15", "T"), ("15", "9"), ("15", "A")})
        for cell in cells.values():
            self.assertIsInstance(cell["index"], (int, float), cell)
            self.assertGreater(cell["se"], 0, cell)
            self.assertIn("R", (cell["play"], cell["basic"]), cell)
        # Published Hi-Lo figure: surrender 15 against a ten at 0 and above.
        self.assertLessEqual(abs(cells[("15", "T")]["index"]), 1.0, cells[("15", "T")])
        listed = self.server.request("GET", "/api/indexes")[1]["indexes"]
        self.assertEqual([(j["id"], j["state"], j["plays"]) for j in listed], [(job, "finished", "fab4")])
        status, tables, _ = self.server.request("GET", f"/api/indexes/{job}/tables")
        self.assertEqual(status, 200)
        self.assertIn("LST", tables)
        self.assertNotIn(self.reports, tables)  # the command it names holds no path of the server

    def test_stop_keeps_what_was_done(self):
        status, answer, _ = self.server.request("POST", "/api/indexes", {"settings": self.GAME, "jobs": 1,
                                                                        "system": "HILO"})
        self.assertEqual(status, 201, answer)
        job = answer["id"]
        self.wait_for_indexes(job, ["running"])
        time.sleep(0.5)
        self.assertEqual(self.server.request("POST", f"/api/indexes/{job}/stop", {})[0], 202)
        state = self.wait_for_indexes(job, ["finished", "failed", "stopped"])
        self.assertEqual((state["state"], state["status"]), ("stopped", 5), state)
        self.assertIsInstance(state["indexes"], list)
        self.assertEqual(self.server.request("GET", f"/api/indexes/{job}/tables")[0], 200)

    def test_bad_requests_name_the_field(self):
        cases = [
            ({"plays": "fab4"}, "settings"),
            ({"settings": "../COUNTS.DAT"}, "settings"),
            ({"settings": "none.settings"}, "settings"),
            ({"settings": self.GAME, "plays": "16vX"}, "plays"),
            ({"settings": self.GAME, "plays": 18}, "plays"),
            ({"settings": self.GAME, "jobs": -1}, "jobs"),
            ({"settings": self.GAME, "jobs": "4"}, "jobs"),
            ({"settings": self.GAME, "system": "NOSUCH"}, "system"),
            ({"settings": self.GAME, "system": "HILO;x"}, "system"),
            ({"settings": self.GAME, "seed": 3}, "seed"),
        ]
        for body, field in cases:
            with self.subTest(body=body):
                status, answer, _ = self.server.request("POST", "/api/indexes", body)
                self.assertEqual((status, answer["field"]), (400, field), answer)
        self.assertEqual(self.server.request("GET", "/api/indexes")[1]["indexes"], [])

    def test_bad_settings_name_their_field_and_line(self):
        with open(os.path.join(EXAMPLES, self.GAME), encoding="utf-8") as f:
            text = f.read()
        bad = re.sub(r"(?m)^decks = .*$", "decks = six", text)
        line = bad.splitlines().index("decks = six") + 1
        status, answer, _ = self.server.request("POST", "/api/indexes", {"settings": bad, "system": "HILO"})
        self.assertEqual((status, answer["field"], answer["line"]), (400, "decks", line), answer)
        # The bundled game counts with BASIC: a counting system must be chosen.
        status, answer, _ = self.server.request("POST", "/api/indexes", {"settings": text, "plays": "fab4"})
        self.assertEqual((status, answer["field"]), (400, "system"), answer)

    def test_plays_the_rules_do_not_have_fail_with_the_message_of_analyze(self):
        # No surrender in this game: analyze refuses the four surrender plays.
        status, answer, _ = self.server.request("POST", "/api/indexes", {"settings": "six-deck-s17-das.settings",
                                                                        "plays": "fab4", "system": "HILO"})
        self.assertEqual(status, 201, answer)
        state = self.wait_for_indexes(answer["id"], ["finished", "failed", "stopped"])
        self.assertEqual((state["state"], state["status"]), ("failed", 1), state)
        self.assertIn("surrender", state["message"])
        self.assertNotIn(self.reports, state["message"])
        self.assertIsNone(state["indexes"])

    def test_an_unknown_generation(self):
        for method, path in [("GET", "/api/indexes/indexes-none"), ("POST", "/api/indexes/indexes-none/stop"),
                             ("GET", "/api/indexes/indexes-none/tables")]:
            with self.subTest(path=path):
                status, answer, _ = self.server.request(method, path, {} if method == "POST" else None)
                self.assertEqual(status, 404)
                self.assertIn("indexes-none", answer["error"])


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/env python3
"""The exported figures as Prometheus sees them: two program folders play two machines, each
with its own node exporter reading its textfile folder, and one Prometheus scraping both, all
started here on loopback ports with private folders and stopped at the end, whatever happens.

    prometheus_scrape_test.py KESTRO_REPORT KESTRO_MAKE_SAMPLE SAMPLE_FILE
"""
import ctypes
import json
import math
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

REPORT, MAKE_SAMPLE, SAMPLE = sys.argv[1:4]
GIB = 1024**3
PR_SET_PDEATHSIG = 1
WAIT_SECONDS = 60


def die_with_this_process():
    """Run in each server before it starts: the kernel ends it when this test ends, even by a
    kill that leaves no time to clean up."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def get_json(url):
    with urllib.request.urlopen(url, timeout=5) as answer:
        return json.load(answer)


class Servers:
    """The servers this test started, each stopped by its own process id."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []

    def start(self, name, args):
        log = open(os.path.join(self.folder, name + ".log"), "wb")
        process = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, preexec_fn=die_with_this_process)
        log.close()
        self.processes.append((name, process))
        return process

    def log(self, name):
        with open(os.path.join(self.folder, name + ".log"), errors="replace") as f:
            return f.read()[-3000:]

    def stop(self):
        for _, process in self.processes:
            if process.poll() is None:
                process.terminate()
        for _, process in self.processes:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def all_ended(self):
        return all(process.poll() is not None for _, process in self.processes)


class Machine:
    """A program folder with its personal file, its settings and a textfile folder."""

    def __init__(self, root, name, caps):
        self.name = name
        self.home = os.path.join(root, name)
        self.data = os.path.join(self.home, "data", "qor-kestro")
        self.config = os.path.join(self.home, "config")
        self.textfile = os.path.join(self.home, "textfile")
        for folder in (self.data, os.path.join(self.config, "qor-kestro"), self.textfile):
            os.makedirs(folder)
        with open(os.path.join(self.config, "qor-kestro", "settings.ini"), "w") as f:
            f.write("[Software\\Qor\\Kestro v3.2]\n")
            for cap, value in caps.items():
                f.write(f"{cap}={value}\n")
        self.personal = os.path.join(self.data, "home.kst")

    def environment(self):
        return dict(os.environ, XDG_CONFIG_HOME=self.config,
                    XDG_DATA_HOME=os.path.dirname(self.data))

    def report(self, *args):
        return subprocess.run([REPORT, *args], env=self.environment(), check=True,
                              capture_output=True, text=True).stdout

    def export(self):
        """What a cron line does: the report's text into the textfile folder, renamed in."""
        text = self.report("--prometheus", "--machine=" + self.name, self.personal)
        scratch = os.path.join(self.textfile, ".qor_kestro.prom.part")
        with open(scratch, "w") as f:
            f.write(text)
        os.rename(scratch, os.path.join(self.textfile, "qor_kestro.prom"))
        return os.path.join(self.textfile, "qor_kestro.prom")

    def totals(self):
        return json.loads(self.report("--json", self.personal))["totals"]


class PrometheusScrape(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kestro-prometheus-")
        self.servers = Servers(self.root)
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.addCleanup(self.servers.stop)
        self.laptop = Machine(self.root, "laptop", {"Cap Total": "10 GB", "Cap Downloaded": "5 GB"})
        self.desktop = Machine(self.root, "desktop", {"Cap Total": "1.5 TB",
                                                       "Cap Online Hours": "100"})
        shutil.copyfile(SAMPLE, self.laptop.personal)
        subprocess.run([MAKE_SAMPLE, self.desktop.personal, "--spans", "300"], check=True)

    def start_servers(self):
        targets = []
        for machine in (self.laptop, self.desktop):
            port = free_port()
            self.servers.start("node-" + machine.name, [
                "prometheus-node-exporter", "--collector.disable-defaults",
                "--collector.textfile", "--collector.textfile.directory=" + machine.textfile,
                f"--web.listen-address=127.0.0.1:{port}"])
            targets.append(f"127.0.0.1:{port}")
        config = os.path.join(self.root, "prometheus.yml")
        with open(config, "w") as f:
            f.write("global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                    "scrape_configs:\n  - job_name: household\n    static_configs:\n"
                    f"      - targets: {json.dumps(targets)}\n")
        self.prometheus_port = free_port()
        self.servers.start("prometheus", [
            "prometheus", "--config.file=" + config,
            "--storage.tsdb.path=" + os.path.join(self.root, "tsdb"),
            f"--web.listen-address=127.0.0.1:{self.prometheus_port}"])

    def query(self, promql):
        url = (f"http://127.0.0.1:{self.prometheus_port}/api/v1/query?"
               + urllib.parse.urlencode({"query": promql}))
        answer = get_json(url)
        self.assertEqual(answer["status"], "success", answer)
        return answer["data"]["result"]

    def wait_for_both_machines(self):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            for name, process in self.servers.processes:
                self.assertIsNone(process.poll(), f"{name} ended:\n{self.servers.log(name)}")
            try:
                if len(self.query("qor_kestro_period_downloaded_bytes")) == 2:
                    return
            except OSError:
                pass  # not listening yet
            time.sleep(0.5)
        self.fail("Prometheus did not scrape both machines:\n" + self.servers.log("prometheus"))

    def test_household_sum_and_caps_agree_with_the_reports(self):
        for machine in (self.laptop, self.desktop):
            exported = machine.export()
            with open(exported) as text:
                check = subprocess.run(["promtool", "check", "metrics"], stdin=text,
                                       capture_output=True, text=True)
            self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        self.start_servers()
        self.wait_for_both_machines()

        laptop, desktop = self.laptop.totals(), self.desktop.totals()
        self.assertGreater(desktop["downloaded"], 0)
        household = self.query("sum(qor_kestro_period_downloaded_bytes)")
        self.assertEqual(float(household[0]["value"][1]),
                         laptop["downloaded"] + desktop["downloaded"])
        per_machine = {r["metric"]["machine"]: float(r["value"][1])
                       for r in self.query("qor_kestro_period_uploaded_bytes")}
        self.assertEqual(per_machine, {"laptop": laptop["uploaded"],
                                       "desktop": desktop["uploaded"]})

        ratios = {(r["metric"]["machine"], r["metric"]["cap"]): float(r["value"][1])
                  for r in self.query("qor_kestro_cap_used_ratio")}
        expected = {
            ("laptop", "total"): (laptop["downloaded"] + laptop["uploaded"]) / (10 * GIB),
            ("laptop", "downloaded"): laptop["downloaded"] / (5 * GIB),
            ("desktop", "total"): (desktop["downloaded"] + desktop["uploaded"]) / (1.5 * 1024 * GIB),
            ("desktop", "online_time"): desktop["seconds"] / (100 * 3600),
        }
        self.assertEqual(ratios.keys(), expected.keys())
        for key, ratio in expected.items():
            self.assertTrue(math.isclose(ratios[key], ratio, rel_tol=1e-12), (key, ratios[key], ratio))

        # The period's bounds come as timestamps PromQL can compare with now.
        started = self.query('qor_kestro_period_start_timestamp_seconds{machine="laptop"}')
        self.assertEqual(time.strftime("%Y/%m/%d", time.localtime(float(started[0]["value"][1]))),
                         json.loads(self.laptop.report("--json", self.laptop.personal))["header"]["created"])

    def tearDown(self):
        self.servers.stop()
        self.assertTrue(self.servers.all_ended(), "a server is still running")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

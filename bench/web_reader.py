#!/usr/bin/python3
"""The web reader's costs, measured in headless Chromium (not a test):

- transfer size: the reader's files (vetra.js, vetra.wasm, the page) gzip'd,
  as a server that compresses would send them (goal: at most 1.5 MB);
- navigation to the first frame: from the start of navigation to the first
  picture on the canvas, the sample magazine served on 127.0.0.1 (goal: 0.5 s);
- the renderer process's CPU at rest on a page, from /proc: silent (F5) and
  with the first tune (F1) (goals: 1% and 2% of a core).

    bench/web_reader.py [--reader build/web] [--magazine mag/out] [--seconds 10]

Build first: cmake --preset web && cmake --build --preset web, and the sample
magazine with vetra-mag build mag mag/out."""
import argparse
import functools
import gzip
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TICKS = os.sysconf("SC_CLK_TCK")


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        if ppid == pid:
            found.append(int(entry))
    return found


def renderers(root):
    """The renderer processes beneath process `root`."""
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children(pid):
            todo.append(child)
            try:
                with open("/proc/%d/cmdline" % child, "rb") as f:
                    if b"--type=renderer" in f.read():
                        out.append(child)
            except OSError:
                pass
    return out


def share(pids, seconds):
    """The busiest renderer's share of a core (the reader's page), and all of theirs."""
    before = {p: cpu_ticks(p) for p in pids}
    time.sleep(seconds)
    used = [(cpu_ticks(p) - before[p]) / TICKS / seconds for p in pids]
    return max(used), sum(used)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--reader", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--magazine", default=os.path.join(ROOT, "mag", "out"))
    ap.add_argument("--vetra-mag", default=os.path.join(ROOT, "build", "default", "tools", "vetra-mag"))
    ap.add_argument("--seconds", type=float, default=10.0)
    args = ap.parse_args()

    size = 0
    for name in ("vetra.js", "vetra.wasm", "vetra.html"):
        with open(os.path.join(args.reader, name), "rb") as f:
            raw = f.read()
        packed = len(gzip.compress(raw, 9))
        size += packed
        print("%-11s %9d bytes, %9d gzip'd" % (name, len(raw), packed))
    print("transfer size: %.2f MB gzip'd (goal 1.5 MB): ratio %.2f" % (size / 1e6, size / 1.5e6))

    with tempfile.TemporaryDirectory(prefix="vetra-web-bench-") as work:
        site = os.path.join(work, "site")
        subprocess.run([args.vetra_mag, "web", "--reader", args.reader, args.magazine, site], check=True,
                       stdout=subprocess.DEVNULL)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = "http://127.0.0.1:%d/index.html?/nointro" % server.server_address[1]
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=800,600",
                    "--autoplay-policy=no-user-gesture-required"):
            options.add_argument(arg)
        service = Service("/usr/bin/chromedriver")
        driver = webdriver.Chrome(service=service, options=options)
        try:
            firsts = []
            for _ in range(5):
                driver.get("about:blank")
                driver.get(url)
                end = time.monotonic() + 20
                first = None
                while first is None and time.monotonic() < end:
                    first = driver.execute_script("return Module.vetraFirstFrameMs || null;")
                    time.sleep(0.05)
                firsts.append(first)
            best = min(f for f in firsts if f is not None)
            print("navigation to the first frame: %s ms, best %.0f ms (goal 500 ms): ratio %.2f" %
                  (", ".join("%.0f" % f for f in firsts if f is not None), best, best / 500))

            time.sleep(2)  # past the start
            pids = renderers(service.process.pid)
            # Before any key the browser keeps the audio context suspended.
            still, _ = share(pids, args.seconds)
            print("the page's renderer before the first key (audio not started): %.2f%% of a core" % (still * 100))
            ActionChains(driver).send_keys(Keys.F5).perform()
            time.sleep(2)
            silent, silent_all = share(pids, args.seconds)
            ActionChains(driver).send_keys(Keys.F1).perform()
            time.sleep(2)
            tune, tune_all = share(pids, args.seconds)
            print("the page's renderer at rest (%.0f s): silent %.2f%% of a core (goal 1%%, ratio %.2f), "
                  "with a tune %.2f%% (goal 2%%, ratio %.2f)" %
                  (args.seconds, silent * 100, silent * 100, tune * 100, tune * 100 / 2))
            print("all %d renderers: silent %.2f%%, with a tune %.2f%%" %
                  (len(pids), silent_all * 100, tune_all * 100))
        finally:
            driver.quit()
            server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())

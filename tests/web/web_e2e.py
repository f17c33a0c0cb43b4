#!/usr/bin/python3
"""The web reader as a browser shows it: a site that `vetra-mag web` makes
from the fixture magazine, served on 127.0.0.1 and read in headless Chromium,
shows the headless machine's main menu pixel for pixel, links the licences
written beside it from outside the canvas, turns pages on a link click, a key
and a wheel step, and ends with the exit text screen in the page;
the --single-file page opened from a file:// address shows the same menu.
A file of data/ whose name is not UTF-8 is left out of the site with one line
naming it, and a query part that is not well-formed is left out of the
reader's switches with one line on the console; the magazine loads all the
same.

Exit status 77 (skipped) when the web reader is not built or the browser
packages are missing."""
import argparse
import base64
import functools
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

SKIP = 77
WIDTH, HEIGHT = 640, 480
LETTER_X, LETTER_Y = 8, 80  # where a page's first letter shows its top-left pixel
LINK_X, LINK_Y = 120, 105  # inside link 0 of the main menu: help.tda page 2


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    skip("python3-selenium is not installed (scripts/setup.sh)")

# The canvas as 8-bit RGB, base64; null while it is not shown.
READ_CANVAS = """
var c = document.getElementById('screen');
if (!c || c.style.display !== 'block' || c.width !== 640 || c.height !== 480) return null;
var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
var parts = [];
for (var at = 0; at < d.length; at += 4 * 8192) {
  var end = Math.min(d.length, at + 4 * 8192), s = [];
  for (var i = at; i < end; i += 4) s.push(d[i], d[i + 1], d[i + 2]);
  parts.push(String.fromCharCode.apply(null, s));
}
return btoa(parts.join(''));
"""
READ_PIXEL = """
var c = document.getElementById('screen');
if (!c || c.style.display !== 'block') return null;
var d = c.getContext('2d').getImageData(arguments[0], arguments[1], 1, 1).data;
return [d[0], d[1], d[2]];
"""
READ_TEXT_SCREEN = """
var t = document.getElementById('textscreen'), c = document.getElementById('screen');
if (!t || t.style.display !== 'block' || c.style.display !== 'none') return null;
return t.textContent;
"""
# The licences' link: its address, whether it lies over the canvas, whether it shows.
READ_LICENCES_LINK = """
var a = document.getElementById('licences'), c = document.getElementById('screen');
if (!a) return null;
var l = a.getBoundingClientRect(), s = c.getBoundingClientRect();
var over = l.left < s.right && s.left < l.right && l.top < s.bottom && s.top < l.bottom;
return [a.getAttribute('href'), over, l.width > 0 && l.height > 0];
"""


def wait_for(what, limit=20.0):
    end = time.monotonic() + limit
    while True:
        got = what()
        if got:
            return got
        if time.monotonic() >= end:
            return None
        time.sleep(0.1)


def difference(got, want):
    if got is None:
        return "no canvas shown"
    if len(got) != len(want):
        return "sizes differ"
    bad = [i for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3]]
    if not bad:
        return "none"
    i = bad[0] // 3
    return "%d pixels, first at (%d, %d): %s instead of %s" % (
        len(bad), i % WIDTH, i // WIDTH, tuple(got[bad[0]:bad[0] + 3]), tuple(want[bad[0]:bad[0] + 3]))


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Check:
    def __init__(self):
        self.failures = []

    def __call__(self, ok, what):
        print(("ok      " if ok else "FAILED  ") + what)
        if not ok:
            self.failures.append(what)
        return ok


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=800,600",
                "--disable-dev-shm-usage", "--autoplay-policy=no-user-gesture-required",
                "--allow-file-access-from-files"):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--reader", required=True)
    ap.add_argument("--vetra-mag", required=True)
    ap.add_argument("--reference", required=True)
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.reader, "vetra.wasm")):
        skip("the web reader is not built (cmake --preset web && cmake --build --preset web)")
    for tool in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.path.exists(tool):
            skip(tool + " is missing (scripts/setup.sh)")

    with tempfile.TemporaryDirectory(prefix="vetra-web-") as work:
        subprocess.run([args.reference, work], check=True)
        magazine = os.path.join(work, "magazine")
        subprocess.run([args.vetra_mag, "pack", "-o", os.path.join(magazine, "vetra2.dat"),
                        os.path.join(magazine, "data")], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(os.fsencode(magazine), b"data", b"bad\xff\xfename"), "wb") as f:
            f.write(b"a name no web server can serve to the page")
        site = os.path.join(work, "site")
        single = os.path.join(work, "single", "magazine.html")
        told = []
        for extra, out in (([], site), (["--single-file"], single)):
            told.append(subprocess.run([args.vetra_mag, "web", "--reader", args.reader] + extra + [magazine, out],
                                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       text=True).stderr)
        with open(os.path.join(work, "menu.rgb"), "rb") as f:
            menu = f.read()
        letters = {}
        with open(os.path.join(work, "letters.txt")) as f:
            for line in f:
                letter, r, g, b = line.split()
                letters[letter] = [int(r), int(g), int(b)]
        with open(os.path.join(work, "exit.txt"), encoding="utf-8") as f:
            exit_lines = f.read().split("\n")

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = "http://127.0.0.1:%d/" % server.server_address[1]
        address = base + "index.html?/nointro&%E0%A4"
        check = Check()
        bad_name = os.path.join(magazine, "data", "bad\\xFF\\xFEname")
        check(told[0] == bad_name + ": left out of the site: a web server cannot serve a name that is not UTF-8\n",
              "a data/ file whose name is not UTF-8 is left out with one line naming it (%r)" % told[0])
        driver = browser()
        try:
            def canvas():
                data = driver.execute_script(READ_CANVAS)
                return base64.b64decode(data) if data else None

            def shows_menu():
                seen = [None]

                def same():
                    seen[0] = canvas()
                    return seen[0] == menu
                ok = wait_for(same)
                return ok, difference(seen[0], menu)

            driver.get(address)
            ok, diff = shows_menu()
            check(ok, "the served page shows the headless main menu (difference: %s)" % diff)
            said = [e["message"] for e in driver.get_log("browser") if "well-formed" in e["message"]]
            check(len(said) == 1 and "%E0%A4" in said[0],
                  "a query part that is not well-formed is left out with one console line (%r)" % said)
            check(wait_for(lambda: driver.title.startswith("Vetra - "), 10.0),
                  "the page's title names the page shown (%r)" % driver.title)
            link = driver.execute_script(READ_LICENCES_LINK)
            with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(base + "licences.txt") as r:
                licences = r.read()
            check(link == ["licences.txt", False, True] and b"GNU GENERAL PUBLIC LICENSE" in licences,
                  "the page links the licences beside the canvas, not over it (%r)" % (link,))

            screen = driver.find_element(By.ID, "screen")
            scale = driver.execute_script("return arguments[0].getBoundingClientRect().width / 640;", screen)

            def at(x, y):
                return ActionChains(driver).move_to_element_with_offset(
                    screen, int((x + 0.5) * scale - WIDTH * scale / 2), int((y + 0.5) * scale - HEIGHT * scale / 2))

            def shows(letter):
                return wait_for(lambda: driver.execute_script(READ_PIXEL, LETTER_X, LETTER_Y) == letters[letter],
                                10.0)

            at(LINK_X, LINK_Y).click().perform()
            check(shows("I"), "a click on the menu's first link turns to its page")
            ActionChains(driver).send_keys(Keys.ARROW_LEFT).perform()
            check(shows("H"), "Left turns back a page")
            ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(screen), 0, 100).perform()
            check(shows("I"), "a wheel step down turns to the next page")

            ActionChains(driver).send_keys(Keys.ESCAPE).perform()
            time.sleep(0.2)
            ActionChains(driver).send_keys(Keys.ESCAPE).perform()
            text = wait_for(lambda: driver.execute_script(READ_TEXT_SCREEN), 10.0)
            got = [l.rstrip(" \u00a0") for l in text.split("\n")] if text else None
            want = exit_lines
            while got and got[-1] == "":
                got.pop()
            while want and want[-1] == "":
                want.pop()
            check(got == want, "Esc twice shows the exit text screen in the page instead of the canvas")

            driver.get("file://" + single + "?/nointro")
            ok, diff = shows_menu()
            check(ok, "the single-file page from a file:// address shows the same menu (difference: %s)" % diff)
        finally:
            driver.quit()
            server.shutdown()
        if check.failures:
            print("%d of the checks failed" % len(check.failures))
            return 1
        return 0


if __name__ == "__main__":
    sys.exit(main())

"""Headless Chromium driven as a person does, through chromedriver (Debian's chromium-driver
and python3-selenium): shared by the page tests of the web remote and of Quillbook's export.

    with Browser(chromium, profile, size=(412, 760)) as page:
        page.goto(url); page.click_text(r"^12\\. "); page.wait_text("#title", "12.")

or a script's whole run through main(steps).

Every wait gives up after `timeout` seconds with a Failed that names what was awaited."""
import re
import shutil
import sys
import time

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import Select


class Failed(Exception):
    pass


# The visible elements whose text matches, innermost first: a click on the text lands on
# the element that shows it, not on the list around it.
_FIND = """
const re = new RegExp(arguments[0]), sel = arguments[1] || "*";
const hits = Array.from(document.querySelectorAll(sel)).filter(
    (e) => e.getClientRects().length > 0 && re.test((e.innerText || "").trim()));
return hits.filter((e) => !hits.some((o) => o !== e && e.contains(o)));
"""


class Browser:
    def __init__(self, chromium, profile, size=None, timeout=15.0):
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                    "--no-first-run", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync",
                    "--disable-dev-shm-usage", f"--user-data-dir={profile}"):
            options.add_argument(arg)
        if size:
            options.add_argument(f"--window-size={size[0]},{size[1]}")
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        self.driver = webdriver.Chrome(service=Service(executable_path=driver), options=options)
        self.timeout = timeout
        self.dialogs = 0

    def __enter__(self):
        return self

    def __exit__(self, *_):
        try:
            self.driver.quit()
        except WebDriverException:
            pass

    def goto(self, url):
        self.driver.get(url)

    def _until(self, what, probe):
        end = time.monotonic() + self.timeout
        while True:
            self.dismiss_dialogs()
            got = probe()
            if got:
                return got
            if time.monotonic() > end:
                raise Failed(f"waited {self.timeout:.0f} s for {what}")
            time.sleep(0.05)

    def dismiss_dialogs(self):
        """Counts and dismisses an alert, confirm or prompt the page opened."""
        try:
            alert = self.driver.switch_to.alert
        except NoAlertPresentException:
            return
        self.dialogs += 1
        alert.dismiss()

    def find_text(self, pattern, selector=None):
        """The innermost visible element (of selector) whose text matches the regex."""
        return self._until(f"text /{pattern}/" + (f" in {selector}" if selector else ""),
                           lambda: (self.driver.execute_script(_FIND, pattern, selector) or [None])[0])

    def click_text(self, pattern, selector=None):
        self.find_text(pattern, selector).click()

    def click_button(self, name):
        """A button whose label is name, or ends in it after a mark ("‹ Back")."""
        self.click_text(r"(^|\W)" + re.escape(name) + "$", "button")

    def wait_text(self, selector, pattern):
        """Waits until an element of selector shows text matching the regex."""
        return self.find_text(pattern, selector)

    def texts(self, selector):
        return [e.text.strip() for e in self.driver.find_elements("css selector", selector)]

    def fill(self, selector, text):
        field = self.driver.find_element("css selector", selector)
        field.clear()
        field.send_keys(text)

    def select(self, selector, label):
        Select(self.driver.find_element("css selector", selector)).select_by_visible_text(label)

    def evaluate(self, script):
        return self.driver.execute_script(script)


def main(steps, size=(412, 760), timeout=15.0):
    """A page script's whole run: the command line is URL CHROMIUM PROFILE [ARG...]; opens the
    URL and calls steps(page, ARG...). Prints "failed: ..." (its first line) and returns 1
    when a step fails, else 0."""
    url, chromium, profile, *args = sys.argv[1:]
    try:
        with Browser(chromium, profile, size=size, timeout=timeout) as page:
            page.goto(url)
            steps(page, *args)
        return 0
    except (Failed, WebDriverException, AssertionError) as e:
        print("failed: " + (str(e).strip().split("\n")[0] or type(e).__name__), flush=True)
        return 1

#!/usr/bin/python3
"""A phone's browser on the show network: opens the web remote's Tools tab, prints the listed
tools on one line ("1. Hold|2. Intro"), then taps the tool whose entry starts with ID and
prints "ran" once the page reports it.
    web_remote_tools.py URL CHROMIUM PROFILE ID"""
import re
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402


def steps(page, tool):
    page.click_button("Tools")
    entry = page.find_text("^" + re.escape(tool) + r"\. ", "#objects li")
    print("|".join(page.texts("#objects li")), flush=True)
    entry.click()
    page.wait_text("#status", "^Run: ")
    print("ran", flush=True)


sys.exit(browser.main(steps))

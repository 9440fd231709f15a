#!/usr/bin/python3
"""A phone's browser on the show network: opens the web remote, picks fixture 12 and saves a
note on it; prints "saved" or "failed: ...".
    web_remote_phone.py URL CHROMIUM PROFILE NOTE"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402


def steps(page, note):
    page.click_text(r"^12\. ", "#objects li")
    page.wait_text("#title", r"12\.")
    page.fill("#note", note)
    page.click_button("Save")
    page.wait_text("#status", "Note saved")
    print("saved", flush=True)


sys.exit(browser.main(steps))

#!/usr/bin/python3
"""Drives the web remote page like a person on a phone: prints one line per step and
"failed: ..." at the first step that fails (exit status 1).
    remote_page_check.py URL CHROMIUM PROFILE"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import browser  # noqa: E402


def steps(page):
    def act(button, status, step):
        page.click_button(button)
        page.wait_text("#status", status)
        print("step " + step, flush=True)

    page.click_text(r"^12\. Spot \(left\)", "#objects li")
    page.wait_text("#title", r"12\. Spot \(left\)")
    print("step opened", flush=True)
    act("Release", "release", "release")
    act("Lamp On", "run_macro Lamp On", "macro")
    page.select("#tests", "Pan Tilt")
    act("Start", "start_test Pan Tilt", "test")
    page.fill("#note", "front & centre")
    act("Save", "Note saved", "note")
    # A group's Default, then a tool: each from its own tab.
    for tab, item, button, status, step in (("Groups", r"^1\. Group 1\b", "Default", "default", "group"),
                                            ("Tools", r"^3\. Tool 3\b", None, "Tool 3", "tool")):
        page.click_button("Back")
        page.click_button(tab)
        page.click_text(item, "#objects li")
        if button:
            act(button, status, step)
        else:
            page.wait_text("#status", status)
            print("step " + step, flush=True)
    print("done", flush=True)


sys.exit(browser.main(steps, timeout=10))

#!/usr/bin/python3
"""Drives the web remote page like a person on a phone: prints one line per step and
"failed: ..." at the first step that fails (exit status 1).
    remote_page_check.py URL CHROMIUM PROFILE"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from browser import Browser, run  # noqa: E402

url, chromium, profile = sys.argv[1:4]


def step(name):
    print("step " + name, flush=True)


def steps():
    with Browser(chromium, profile, size=(412, 760), timeout=10) as page:
        page.goto(url)
        page.click_text(r"^12\. Spot \(left\)", "#objects li")
        page.wait_text("#title", r"12\. Spot \(left\)")
        step("opened")
        page.click_button("Release")
        page.wait_text("#status", "release")
        step("release")
        page.click_button("Lamp On")
        page.wait_text("#status", "run_macro Lamp On")
        step("macro")
        page.select("#tests", "Pan Tilt")
        page.click_button("Start")
        page.wait_text("#status", "start_test Pan Tilt")
        step("test")
        page.fill("#note", "front & centre")
        page.click_button("Save")
        page.wait_text("#status", "Note saved")
        step("note")
        page.click_button("Back")
        page.click_button("Groups")
        page.click_text(r"^1\. Group 1\b", "#objects li")
        page.click_button("Default")
        page.wait_text("#status", "default")
        step("group")
        page.click_button("Back")
        page.click_button("Tools")
        page.click_text(r"^3\. Tool 3\b", "#objects li")
        page.wait_text("#status", "Tool 3")
        step("tool")
        print("done", flush=True)


sys.exit(run(steps))

#!/usr/bin/python3
"""Opens Quillbook's exported contents page as a reader would and checks what it shows: one
h4 per manufacturer with its fixtures in order, names as text, no script run.
    quillbook_contents_page.py URL CHROMIUM PROFILE; prints "ok" or "failed: ..."."""
import json
import time
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser  # noqa: E402


def steps(page):
    time.sleep(0.5)
    page.dismiss_dialogs()
    shown = page.evaluate("""return Array.from(document.querySelectorAll("h4")).map((h) => {
        const p = h.nextElementSibling;
        return { maker: h.textContent, fixtures: p ? p.innerHTML.split("<br>").filter((s) => s) : [],
                 text: p ? p.innerText : "" };
    });""")
    images = page.evaluate('return document.querySelectorAll("img").length;')
    page.dismiss_dialogs()
    print(json.dumps(shown, ensure_ascii=False), flush=True)
    want = [
        {"maker": "Müller", "fixtures": ["Wash 7", "&lt;img src=x onerror=alert(1)&gt;"]},
        {"maker": "Acme", "fixtures": ["Spot, Basic"]},
    ]
    got = [{"maker": s["maker"], "fixtures": s["fixtures"]} for s in shown]
    assert got == want, "headings or fixtures differ"
    assert "<img src=x onerror=alert(1)>" in shown[0]["text"], "the label is not shown as text"
    assert images == 0 and page.dialogs == 0, f"markup ran: {images} images, {page.dialogs} dialogs"
    print("ok", flush=True)


sys.exit(browser.main(steps, size=None))

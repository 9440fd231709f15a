// Opens Quillbook's exported contents page as a reader would and checks what it shows: one
// h4 per manufacturer with its fixtures in order, names as text, no script run.
// node quillbook_contents_page.js URL CHROMIUM PROFILE; prints "ok" or "failed: ...".
"use strict";
const { chromium } = require("playwright-core");

(async () => {
  const [url, executablePath, profile] = process.argv.slice(2);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  const page = context.pages()[0] || (await context.newPage());
  let dialogs = 0;
  page.on("dialog", async (d) => { dialogs++; await d.dismiss(); });
  try {
    await page.goto(url);
    await page.waitForTimeout(500);
    const shown = await page.evaluate(() => Array.from(document.querySelectorAll("h4")).map((h) => {
      const p = h.nextElementSibling;
      return { maker: h.textContent, fixtures: p ? p.innerHTML.split("<br>").filter((s) => s) : [],
        text: p ? p.innerText : "" };
    }));
    const images = await page.evaluate(() => document.querySelectorAll("img").length);
    console.log(JSON.stringify(shown));
    const want = [
      { maker: "Müller", fixtures: ["Wash 7", "&lt;img src=x onerror=alert(1)&gt;"] },
      { maker: "Acme", fixtures: ["Spot, Basic"] },
    ];
    const got = shown.map(({ maker, fixtures }) => ({ maker, fixtures }));
    if (JSON.stringify(got) !== JSON.stringify(want)) throw new Error("headings or fixtures differ");
    if (!shown[0].text.includes("<img src=x onerror=alert(1)>")) throw new Error("the label is not shown as text");
    if (images !== 0 || dialogs !== 0) throw new Error(`markup ran: ${images} images, ${dialogs} dialogs`);
    console.log("ok");
  } catch (e) {
    console.log("failed: " + e.message.split("\n")[0]);
    process.exitCode = 1;
  } finally {
    await context.close();
  }
})();

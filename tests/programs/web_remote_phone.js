// A phone's browser on the show network: opens the web remote, picks fixture 12 and saves
// a note on it. node web_remote_phone.js URL CHROMIUM PROFILE NOTE; prints "saved" or "failed: ...".
"use strict";
const { chromium } = require("playwright-core");

(async () => {
  const [url, executablePath, profile, note] = process.argv.slice(2);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    viewport: { width: 412, height: 760 },
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const page = context.pages()[0] || (await context.newPage());
  try {
    page.setDefaultTimeout(15000);
    await page.goto(url);
    await page.getByText(/^12\. /).click();
    await page.locator("#title", { hasText: "12." }).waitFor();
    await page.fill("#note", note);
    await page.getByRole("button", { name: "Save" }).click();
    await page.locator("#status", { hasText: "Note saved" }).waitFor();
    console.log("saved");
  } catch (e) {
    console.log("failed: " + e.message.split("\n")[0]);
    process.exitCode = 1;
  } finally {
    await context.close();
  }
})();

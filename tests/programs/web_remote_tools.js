// A phone's browser on the show network: opens the web remote's Tools tab, prints the listed
// tools on one line ("1. Hold|2. Intro"), then taps the tool whose entry starts with ID and
// prints "ran" once the page reports it. node web_remote_tools.js URL CHROMIUM PROFILE ID
"use strict";
const { chromium } = require("playwright-core");

(async () => {
  const [url, executablePath, profile, id] = process.argv.slice(2);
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
    await page.getByRole("button", { name: "Tools" }).click();
    const entry = page.locator("#objects li", { hasText: new RegExp("^" + id + "\\. ") });
    await entry.waitFor();
    const listed = await page.locator("#objects li").allTextContents();
    console.log(listed.join("|"));
    await entry.click();
    await page.locator("#status", { hasText: /^Run: / }).waitFor();
    console.log("ran");
  } catch (e) {
    console.log("failed: " + e.message.split("\n")[0]);
    process.exitCode = 1;
  } finally {
    await context.close();
  }
})();

// Drives the web remote page like a person on a phone: node remote_page_check.js URL CHROMIUM PROFILE
// Prints one line per step and exits non-zero at the first step that fails.
"use strict";
const { chromium } = require("playwright-core");

(async () => {
  const [url, executablePath, profile] = process.argv.slice(2);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    viewport: { width: 412, height: 760 },
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const page = context.pages()[0] || (await context.newPage());
  const step = (name) => console.log("step " + name);
  try {
    page.setDefaultTimeout(10000);
    await page.goto(url);
    await page.getByText("12. Spot (left)").click();
    await page.locator("#title", { hasText: "12. Spot (left)" }).waitFor();
    step("opened");
    await page.getByRole("button", { name: "Release" }).click();
    await page.locator("#status", { hasText: "release" }).waitFor();
    step("release");
    await page.getByRole("button", { name: "Lamp On" }).click();
    await page.locator("#status", { hasText: "run_macro Lamp On" }).waitFor();
    step("macro");
    await page.selectOption("#tests", "Pan Tilt");
    await page.getByRole("button", { name: "Start" }).click();
    await page.locator("#status", { hasText: "start_test Pan Tilt" }).waitFor();
    step("test");
    await page.fill("#note", "front & centre");
    await page.getByRole("button", { name: "Save" }).click();
    await page.locator("#status", { hasText: "Note saved" }).waitFor();
    step("note");
    await page.getByRole("button", { name: "Back" }).click();
    await page.getByRole("button", { name: "Groups" }).click();
    await page.getByText("1. Group 1").click();
    await page.getByRole("button", { name: "Default" }).click();
    await page.locator("#status", { hasText: "default" }).waitFor();
    step("group");
    await page.getByRole("button", { name: "Back" }).click();
    await page.getByRole("button", { name: "Tools" }).click();
    await page.getByText("3. Tool 3").click();
    await page.locator("#status", { hasText: "Tool 3" }).waitFor();
    step("tool");
    console.log("done");
  } catch (e) {
    console.log("failed: " + e.message.split("\n")[0]);
    process.exitCode = 1;
  } finally {
    await context.close();
  }
})();

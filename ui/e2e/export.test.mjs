import { after, test } from "node:test";
import assert from "node:assert/strict";
import {
  existsSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { programPerFile, reusedPage } from "./program.mjs";
import { command as commandOf } from "./sidebarClient.mjs";
import {
  openExportPanel,
  seedBlueprint,
  seedFunction,
} from "./exportClient.mjs";
import { toastWhile } from "./waits.mjs";

const session = programPerFile();

const folders = [];
after(() =>
  folders.forEach((dir) => rmSync(dir, { recursive: true, force: true })),
);

/** A new empty folder for one test's export, removed after the file's last test. */
function tempFolder() {
  const dir = mkdtempSync(join(tmpdir(), "wirevane-export-"));
  folders.push(dir);
  return dir;
}

const command = (name, args) => commandOf(session.program, name, args);

/** A project with one Blueprint and one function whose graph has no cached texts yet. */
async function seedProject(name) {
  const { project, bp } = await seedBlueprint(command, name, "BP_Player");
  const fn = await seedFunction(command, bp.id, "Fire", ["PrintString"]);
  return { project, bp, fn };
}

// Tabs handed on from test to test, of the size a browser's new page has.
const tabs = {
  newPage: () => reusedPage(session, { width: 1280, height: 720 }),
};

const openSettings = (project, exportDir) =>
  openExportPanel(tabs, session.program.url, { project, exportDir });

/** Answers the in-page open dialog with a path, as a user types it. */
async function pickPath(page, title, path) {
  const prompt = page.getByRole("dialog", { name: title });
  await prompt.getByLabel("Path").fill(path);
  await prompt.getByRole("button", { name: "Open" }).click();
  return prompt;
}

const status = (page) => page.getByRole("status");

test("export into a folder picked in the page's prompt, then re-export into it", async () => {
  const { fn } = await seedProject("Shooter");
  const base = tempFolder();
  const root = join(base, "Shooter");
  const page = await openSettings("Shooter");

  await page.getByRole("button", { name: 'Export "Shooter"' }).click();
  const prompt = await pickPath(
    page,
    "Select export destination",
    join(base, "missing"),
  );
  await prompt
    .getByRole("alert")
    .getByText(`No such folder: ${join(base, "missing")}`)
    .waitFor();
  await toastWhile(
    page,
    `Exported to: ${root}`,
    () => pickPath(page, "Select export destination", base),
    { exact: true },
  );
  await prompt.waitFor({ state: "detached" });

  for (const file of [
    "_project.json",
    "blueprints/BP_Player/_blueprint.json",
    "blueprints/BP_Player/Fire.json",
  ]) {
    assert.ok(existsSync(join(root, file)), file);
  }
  // The caches were filled first, so the function's page carries both texts.
  const note = readFileSync(join(root, "blueprints/BP_Player/Fire.md"), "utf8");
  assert.match(note, /## BGL\n/);
  assert.match(note, /## Pseudocode\n/);
  const cache = await command("get_bgl_cache", { functionId: fn.id });
  assert.ok(cache.bgl_text.startsWith("# BGL v2.0"));

  const fnJson = join(root, "blueprints/BP_Player/Fire.json");
  writeFileSync(fnJson, "stale");
  // The same text will announce the re-export: let the first one's line go first.
  await status(page).waitFor({ state: "detached" });
  const reexport = page.getByRole("button", {
    name: new RegExp(`^Re-export\\s*${base}`),
  });
  assert.equal(await reexport.getAttribute("title"), `Re-export to: ${base}`);
  // The file was changed by hand since the export wrote it: it is kept aside as the user's.
  await toastWhile(
    page,
    `Exported to: ${root} The export writes its own blueprints/BP_Player/Fire.json; yours is kept as blueprints/BP_Player/Fire (yours).json.`,
    () => reexport.click(),
    { exact: true },
  );
  assert.equal(JSON.parse(readFileSync(fnJson, "utf8")).name, "Fire");
  assert.equal(
    readFileSync(join(root, "blueprints/BP_Player/Fire (yours).json"), "utf8"),
    "stale",
  );
  assert.equal(existsSync(join(base, "Shooter (2)")), false);
});

test("at 1024 x 640 the progress of the fill, then the outcome, are in sight from the first function", async () => {
  const { bp } = await seedProject("Small Screen");
  await seedFunction(command, bp.id, "Reload", ["PrintString"]);
  const base = tempFolder();
  const page = await openSettings("Small Screen", base);
  await page.setViewportSize({ width: 1024, height: 640 });
  // Every line as it shows, and where the outcome stood when it showed: it lasts seconds.
  await page.evaluate(() => {
    window.__lines = [];
    new MutationObserver(() => {
      const line = document.querySelector('[role="status"]');
      const text = line?.textContent;
      if (!text || text === window.__lines.at(-1)) return;
      window.__lines.push(text);
      if (text.startsWith("Exported to:"))
        window.__outcome = line.getBoundingClientRect().toJSON();
    }).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
    });
  });

  await page.getByRole("button", { name: 'Export "Small Screen"' }).click();
  const box = await (
    await page.waitForFunction(() => window.__outcome)
  ).jsonValue();
  const lines = await page.evaluate(() => window.__lines);
  assert.equal(lines[0], "Preparing 0 / 2 functions…");
  assert.ok(lines.includes("Preparing 2 / 2 functions…"), lines.join(" | "));
  assert.ok(box.y >= 0 && box.y + box.height <= 640, String(box.y));
});

test("a failing export shows the command's own text and keeps the re-export target unset", async () => {
  await seedProject("Blocked");
  const base = tempFolder();
  // A file where the export root should be: the export cannot create its folders there.
  writeFileSync(join(base, "file"), "");
  const page = await openSettings("Blocked", join(base, "file"));

  const line = await toastWhile(page, "os error", () =>
    page.getByRole("button", { name: 'Export "Blocked"' }).click(),
  );
  assert.doesNotMatch(line, /Exported to/);
  await page
    .getByRole("button", { name: "Re-export (export once first)" })
    .waitFor();
});

test("import an exported folder as a new project and find it in the project list", async () => {
  await seedProject("Racer");
  const base = tempFolder();
  const page = await openSettings("Racer");
  await page.getByRole("button", { name: 'Export "Racer"' }).click();
  await toastWhile(page, `Exported to: ${join(base, "Racer")}`, () =>
    pickPath(page, "Select export destination", base),
  );

  await page
    .getByRole("button", { name: "Import project from folder" })
    .click();
  const imported = await toastWhile(page, " — select it in the sidebar", () =>
    pickPath(page, "Select exported project folder", join(base, "Racer")),
  );
  assert.match(imported, /^Imported "Racer.*" — select it in the sidebar$/);
  await page.getByRole("button", { name: 'Export "Racer (2)"' }).waitFor();

  const projects = await command("list_projects");
  const copy = projects.find((p) => p.directory.startsWith("__imported_"));
  assert.equal(copy.name, "Racer (2)");
  await page.keyboard.press("Escape");
  await page
    .getByRole("list", { name: "Projects" })
    .getByText("Racer (2)", { exact: true })
    .waitFor();
  const [bp] = await command("list_blueprints", { projectId: copy.id });
  const [fn] = await command("list_functions", { blueprintId: bp.id });
  assert.equal(fn.name, "Fire");
});

test("an import names the files of the folder it left out, in a line that is no plain success", async () => {
  await seedProject("Kart");
  const base = tempFolder();
  const root = join(base, "Kart");
  const page = await openSettings("Kart", base);
  await toastWhile(page, `Exported to: ${root}`, () =>
    page.getByRole("button", { name: 'Export "Kart"' }).click(),
  );
  rmSync(join(root, "blueprints", "BP_Player", "Fire.md"));
  writeFileSync(
    join(root, "cards", "mine.md"),
    "---\nkind: note\n---\nA teammate's note",
  );

  await page
    .getByRole("button", { name: "Import project from folder" })
    .click();
  await pickPath(page, "Select exported project folder", root);
  const notes = page.getByRole("list", { name: "Not imported" });
  for (const note of [
    "Missing, so not imported: blueprints/BP_Player/Fire.md",
    "Not in _export_files.txt, so not imported: cards/mine.md",
  ]) {
    await notes.getByText(note, { exact: true }).waitFor();
  }
  const line = status(page);
  assert.match(
    await line.textContent(),
    /^Imported "Kart \(2\)" — select it in the sidebar/,
  );
  assert.match(await line.getAttribute("class"), /text-orange/);
});

test("a folder that is not an export is refused with the command's text", async () => {
  const base = tempFolder();
  const page = await openSettings(null);
  await page
    .getByRole("button", { name: "Import project from folder" })
    .click();
  await toastWhile(
    page,
    "Not a valid Wirevane export: _project.json not found",
    () => pickPath(page, "Select exported project folder", base),
  );
});

test("the prompt's Cancel answers the dialog as cancelled and leaves the settings open", async () => {
  const page = await openSettings(null);
  await page.getByRole("button", { name: "Browse…" }).click();
  const prompt = page.getByRole("dialog", { name: "Select projects folder" });
  await prompt.getByRole("button", { name: "Cancel" }).click();
  await prompt.waitFor({ state: "detached" });
  await page.getByText("Not set — using default").waitFor();
  await page
    .getByRole("dialog", { name: "Settings" })
    .getByRole("tab", { name: "General" })
    .waitFor();
});

test("the automatic-export switch is kept per project and asks for a first export", async () => {
  const { project } = await seedProject("Pilot");
  await seedProject("Glider");
  const page = await openSettings("Pilot");
  const toggle = page.getByRole("switch", { name: "Auto-export on save" });
  const reminder = page.getByText("Export once first to set the destination.");
  assert.equal(await toggle.getAttribute("aria-checked"), "false");
  await toggle.click();
  assert.equal(await toggle.getAttribute("aria-checked"), "true");
  await reminder.waitFor();
  assert.equal(
    await page.evaluate(
      (id) => localStorage.getItem(`wv_auto_export_${id}`),
      project.id,
    ),
    "1",
  );

  const switchProject = async (name) => {
    await page.keyboard.press("Escape");
    await page
      .getByRole("list", { name: "Projects" })
      .getByText(name, { exact: true })
      .click();
    await page.getByRole("button", { name: "Settings" }).click();
  };
  await switchProject("Glider");
  assert.equal(await toggle.getAttribute("aria-checked"), "false");
  await switchProject("Pilot");
  assert.equal(await toggle.getAttribute("aria-checked"), "true");

  const base = tempFolder();
  await page.getByRole("button", { name: 'Export "Pilot"' }).click();
  await toastWhile(page, `Exported to: ${join(base, "Pilot")}`, () =>
    pickPath(page, "Select export destination", base),
  );
  await reminder.waitFor({ state: "detached" });
});

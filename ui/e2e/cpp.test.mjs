import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { programPerFile } from "./program.mjs";
import { command } from "./sidebarClient.mjs";
import { eventually } from "./waits.mjs";

const session = programPerFile();
const call = (name, args) => command(session.program, name, args);

// Each step over the 10 MB header (reading it, parsing it, storing and loading 5,000 methods, its
// raw text) takes the back end and the page seconds on a quiet machine, minutes on a busy one.
const TEN_MB_STEP_MS = 180_000;
const tenMbStep = { timeout: TEN_MB_STEP_MS };

const HEADER = `#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Character.h"
#include "ShooterCharacter.generated.h"

class UCameraComponent;

UCLASS()
class SHOOTER_API AShooterCharacter : public ACharacter
{
\tGENERATED_BODY()

public:
\tAShooterCharacter();

\tvirtual void Tick(float DeltaTime) override;
\tvirtual void SetupPlayerInputComponent(class UInputComponent* PlayerInputComponent) override;

\tUFUNCTION(BlueprintCallable, Category = "Combat")
\tvoid FireWeapon(int32 BurstCount);

\tUFUNCTION(BlueprintPure, Category = "Combat")
\tfloat GetHealthRatio() const { return MaxHealth > 0.f ? Health / MaxHealth : 0.f; }

\tUFUNCTION(BlueprintCallable)
\tTArray<FVector> GetMuzzleOffsets() const;

protected:
\tvirtual void BeginPlay() override;

\tUPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Combat")
\tfloat Health = 100.f;

\tUPROPERTY(EditAnywhere)
\tfloat MaxHealth = 100.f;
};
`;

const IMPL = `#include "ShooterCharacter.h"
#include "Camera/CameraComponent.h"

AShooterCharacter::AShooterCharacter()
{
\tPrimaryActorTick.bCanEverTick = true;
}

void AShooterCharacter::BeginPlay()
{
\tSuper::BeginPlay();
\tHealth = MaxHealth;
}

void AShooterCharacter::Tick(float DeltaTime)
{
\tSuper::Tick(DeltaTime);
}

void AShooterCharacter::FireWeapon(int32 BurstCount)
{
\tfor (int32 Shot = 0; Shot < BurstCount && Health > 0.f; ++Shot)
\t{
\t\tUE_LOG(LogTemp, Log, TEXT("Shot %d <fired>"), Shot);
\t}
}

TArray<FVector> AShooterCharacter::GetMuzzleOffsets() const
{
\treturn { FVector(50.f, 0.f, 10.f), FVector(50.f, -5.f, 10.f) };
}
`;

async function openCppSection(projectName) {
  const page = await session.browser.newPage();
  await page.goto(session.program.url);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText(projectName, { exact: true })
    .click();
  await page.getByRole("button", { name: "C++ (Ctrl+4)" }).click();
  return page;
}

const panel = (page) =>
  page.getByRole("region", { name: "C++ Classes", exact: true });
const viewer = (page) =>
  page.getByRole("region", { name: "C++ class", exact: true });
const importDialog = (page) =>
  page.getByRole("dialog", { name: "Import C++ Class" });
const row = (page, name) =>
  panel(page).getByRole("listitem", { name, exact: true });
const card = (page, name) =>
  viewer(page).getByRole("article", { name, exact: true });

async function rowMenu(page, name, entry) {
  await row(page, name).getByRole("button").first().click({ button: "right" });
  await page.getByRole("menuitem", { name: entry }).click();
}

/** Answers the in-page open dialog with a path, as a user types it. */
async function pickPath(page, path) {
  const prompt = page.getByRole("dialog", { name: "Open file" });
  await prompt.getByLabel("Path").fill(path);
  await prompt.getByRole("button", { name: "Open" }).click();
}

test("paste a header and its .cpp, preview, import, read, re-parse from disk and remove", async () => {
  const project = await call("create_project", {
    input: { name: "Arena", directory: "Arena" },
  });
  const dir = mkdtempSync(join(tmpdir(), "wirevane-cpp-"));
  const headerPath = join(dir, "ShooterCharacter.h");
  writeFileSync(headerPath, HEADER);
  const page = await openCppSection("Arena");

  await panel(page).getByText("No C++ classes imported yet").waitFor();
  await viewer(page).waitFor({ state: "detached" });
  await page.getByText("Select a C++ class to view").waitFor();

  await panel(page).getByRole("button", { name: "Import .h file" }).click();
  const dialog = importDialog(page);
  const parse = dialog.getByRole("button", { name: "Parse" });
  assert.equal(await parse.isDisabled(), true);
  await dialog.getByLabel("Header file (.h) path").fill(headerPath);
  await dialog.getByLabel("Header content (.h) *").fill(HEADER);
  await dialog
    .getByPlaceholder("Or paste your .cpp content here...")
    .fill(IMPL);
  await parse.click();

  await dialog.getByText("AShooterCharacter", { exact: true }).waitFor();
  await dialog.getByText("extends ACharacter").waitFor();
  await dialog.getByText("6 methods found").waitFor();
  const found = dialog.getByRole("list", { name: "Methods found" });
  assert.deepEqual(
    (await found.getByRole("listitem").allInnerTexts()).map((t) =>
      t.replace(/\s+/g, " ").trim(),
    ),
    [
      "virtual void Tick(float DeltaTime) override ✓ body included",
      "virtual void SetupPlayerInputComponent(class UInputComponent* PlayerInputComponent) override",
      "void FireWeapon(int32 BurstCount) ✓ body included",
      "float GetHealthRatio() const ✓ body included",
      "TArray<FVector> GetMuzzleOffsets() const ✓ body included",
      "virtual void BeginPlay() override ✓ body included",
    ],
  );
  await dialog.getByRole("button", { name: "Import" }).click();
  await dialog.waitFor({ state: "detached" });

  // The class in the list, then in the viewer once chosen.
  await row(page, "AShooterCharacter").getByText(": ACharacter").waitFor();
  await row(page, "AShooterCharacter").getByRole("button").click();
  await viewer(page).getByText("6 methods — 5 with body").waitFor();
  await viewer(page)
    .getByText(`${dir.split("/").pop()}/ShooterCharacter.h`)
    .waitFor();
  assert.deepEqual(
    await viewer(page)
      .getByRole("article")
      .evaluateAll((cards) => cards.map((c) => c.getAttribute("aria-label"))),
    [
      "Tick",
      "FireWeapon",
      "GetHealthRatio",
      "GetMuzzleOffsets",
      "BeginPlay",
      "SetupPlayerInputComponent",
    ],
  );

  // An opened card shows its body, highlighted, with the code's own < > & as text.
  await card(page, "FireWeapon").getByRole("button").click();
  const fire = card(page, "FireWeapon");
  await fire.getByText("Implementation").waitFor();
  const body = await fire.locator("pre").nth(1).innerText();
  assert.match(body, /Shot < BurstCount && Health > 0\.f/);
  assert.match(body, /TEXT\("Shot %d <fired>"\)/);
  assert.equal(
    await fire.locator(".cpp-string").first().innerText(),
    '"Shot %d <fired>"',
  );
  assert.deepEqual(await fire.locator(".cpp-keyword").allInnerTexts(), [
    "void",
  ]);
  assert.ok(
    (await fire.locator(".cpp-number").allInnerTexts()).includes("0.f"),
  );
  assert.equal(await fire.locator("b, img, script").count(), 0);

  // The raw texts, titled by their paths.
  await viewer(page).getByRole("button", { name: "Raw .h" }).click();
  const rawHeader = viewer(page).getByRole("region", { name: headerPath });
  await rawHeader
    .getByText("TArray<FVector> GetMuzzleOffsets() const;")
    .waitFor();
  await viewer(page).getByRole("button", { name: "Raw .cpp" }).click();
  await viewer(page)
    .getByRole("region", { name: headerPath.replace(/\.h$/, ".cpp") })
    .getByText("void AShooterCharacter::BeginPlay()")
    .waitFor();

  // The find box filters the methods by name or signature.
  await page.keyboard.press("Control+f");
  await page.getByPlaceholder("Find…").fill("muzzle");
  await viewer(page).getByText("1 / 6 methods — 1 with body").waitFor();
  assert.equal(await viewer(page).getByRole("article").count(), 1);
  await page.getByPlaceholder("Find…").press("Escape");
  await viewer(page).getByText("6 methods — 5 with body").waitFor();

  // Re-parse after the header changed on disk: the header alone, so no .cpp bodies remain.
  writeFileSync(
    headerPath,
    HEADER.replace(
      "protected:",
      "\tUFUNCTION(BlueprintCallable)\n\tvoid ThrowGrenade(float Power);\n\nprotected:",
    ),
  );
  await rowMenu(page, "AShooterCharacter", "↻ Re-parse from disk");
  const [cls] = await call("list_cpp_classes", { projectId: project.id });
  const full = await eventually(async () => {
    const f = await call("get_cpp_full", { id: cls.id });
    return f.methods.length === 7 ? f : null;
  });
  assert.equal(full.class.impl, null);
  assert.equal(full.class.file_path, headerPath);
  assert.deepEqual(
    full.methods.filter((m) => m.body).map((m) => m.name),
    ["GetHealthRatio"],
  );
  // The viewer keeps what it loaded until the class is chosen again.
  await viewer(page).getByText("6 methods — 5 with body").waitFor();
  const choose = row(page, "AShooterCharacter").getByRole("button");
  await choose.click();
  await page.getByText("Select a C++ class to view").waitFor();
  await choose.click();
  await viewer(page).getByText("7 methods — 1 with body").waitFor();
  await card(page, "ThrowGrenade")
    .getByText("void ThrowGrenade(float Power)")
    .waitFor();
  assert.equal(
    await viewer(page).getByRole("button", { name: "Raw .cpp" }).count(),
    0,
  );

  // Removing the chosen class clears the viewer.
  await rowMenu(page, "AShooterCharacter", "Remove");
  await panel(page).getByText("No C++ classes imported yet").waitFor();
  await page.getByText("Select a C++ class to view").waitFor();
  assert.deepEqual(
    await call("list_cpp_classes", { projectId: project.id }),
    [],
  );
  await page.close();
});

/** A header of about 10 MB: `count` inline methods, each under a long comment. */
function largeHeader(count) {
  const padding = `\t// ${"generated padding ".repeat(110)}\n`;
  const parts = [
    "#pragma once\n\nUCLASS()\nclass ARENA_API AHugeActor : public AActor\n{\n\tGENERATED_BODY()\npublic:\n",
  ];
  for (let i = 0; i < count; i++) {
    const name = `ComputeValue${String(i).padStart(4, "0")}`;
    parts.push(
      padding,
      `\tUFUNCTION(BlueprintCallable, Category = "Generated")\n`,
      `\tint32 ${name}(int32 A, TArray<FVector>& Points) const { return A * ${i} && A < 3; }\n`,
    );
  }
  parts.push("};\n");
  return parts.join("");
}

test("a 10 MB header picked through the open dialog previews, imports and scrolls", async () => {
  await call("create_project", { input: { name: "Huge", directory: "Huge" } });
  const dir = mkdtempSync(join(tmpdir(), "wirevane-cpp-"));
  const headerPath = join(dir, "HugeActor.h");
  const header = largeHeader(5000);
  assert.ok(header.length > 10 * 1024 * 1024);
  writeFileSync(headerPath, header);
  const page = await openCppSection("Huge");

  await panel(page).getByRole("button", { name: "Import .h file" }).click();
  const dialog = importDialog(page);
  await dialog.getByRole("button", { name: "Browse…" }).first().click();
  await pickPath(page, headerPath);
  const pathField = dialog.getByLabel("Header file (.h) path");
  await eventually(async () => (await pathField.inputValue()) === headerPath, {
    what: "the picked path in its field",
    limitMs: TEN_MB_STEP_MS,
  });
  await dialog
    .getByText("10.2 MB of text, too long to edit here")
    .waitFor(tenMbStep);

  // A long paste is held the same way, and Clear gives the empty area back.
  const cppArea = dialog.getByPlaceholder("Or paste your .cpp content here...");
  await cppArea.evaluate((area, text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    area.dispatchEvent(
      new ClipboardEvent("paste", {
        clipboardData: data,
        bubbles: true,
        cancelable: true,
      }),
    );
  }, "// implementation\n".repeat(20_000));
  await dialog.getByText("0.3 MB of text, too long to edit here").waitFor();
  await dialog.getByRole("button", { name: "Clear" }).last().click();
  await cppArea.waitFor();
  assert.equal(await cppArea.inputValue(), "");

  await dialog
    .getByRole("button", { name: "Parse", disabled: false })
    .click(tenMbStep);
  await dialog.getByText("5000 methods found").waitFor(tenMbStep);
  const entries = dialog
    .getByRole("list", { name: "Methods found" })
    .getByRole("listitem");
  await entries.first().waitFor(tenMbStep);
  assert.ok(
    (await entries.count()) < 5000,
    "the preview draws only what is near",
  );

  await dialog.getByRole("button", { name: "Import" }).click(tenMbStep);
  await dialog.waitFor({ state: "detached", ...tenMbStep });
  await row(page, "AHugeActor").getByRole("button").click(tenMbStep);
  await viewer(page)
    .getByText("5000 methods — 5000 with body")
    .waitFor(tenMbStep);
  const cards = viewer(page).getByRole("article");
  await cards.first().waitFor(tenMbStep);
  assert.ok((await cards.count()) < 5000, "the viewer draws only what is near");

  // Scrolling to the end draws the last card.
  const last = card(page, "ComputeValue4999");
  await eventually(
    async () => {
      await viewer(page)
        .locator(".overflow-y-auto")
        .first()
        .evaluate((el) => (el.scrollTop = el.scrollHeight));
      return (await last.count()) > 0;
    },
    { what: "the last card drawn", limitMs: TEN_MB_STEP_MS },
  );
  await last.getByRole("button").click(tenMbStep);
  await last.getByText("return A * 4999 && A < 3;").waitFor(tenMbStep);

  // The raw header draws its first lines, not the whole text.
  await viewer(page).getByRole("button", { name: "Raw .h" }).click(tenMbStep);
  const raw = viewer(page).getByRole("region", { name: headerPath });
  await raw
    .getByText("class ARENA_API AHugeActor : public AActor")
    .waitFor(tenMbStep);
  assert.equal(await raw.getByText("ComputeValue4999").count(), 0);
  await page.close();
});

import { test } from "node:test";
import assert from "node:assert/strict";
import { seedBlueprint } from "./exportClient.mjs";
import { openPage, openPanel } from "./importClient.mjs";
import { programPerFile } from "./program.mjs";
import { command } from "./sidebarClient.mjs";

const session = programPerFile();
const call = (name, args) => command(session.program, name, args);

// A megabyte in the import box: each step over it (its format shown, a name typed beside it, its
// import) takes the page well under a second on a quiet machine; the limit leaves a busy one room.
const MEGABYTE_STEP_MS = 30_000;
const megabyteStep = { timeout: MEGABYTE_STEP_MS };

// An entry, a branch on a pure getter and two calls: four nodes and four wires, no positions.
const BGL = [
  "# BGL v2.0",
  "",
  '[Entry_1] FEntry "OpenDoor"',
  '  out exec "then" -> Branch_1.execute',
  '[IsLocked_1] G "IsLocked"',
  '  out S bool "IsLocked"',
  '[Branch_1] Br "Branch"',
  '  in  exec "execute"',
  '  in  S bool "Condition" = IsLocked_1.IsLocked',
  '  out exec "True" -> Print_1.execute',
  '  out exec "False" -> Open_1.execute',
  '[Print_1] F "Print String"',
  '  in  exec "execute"',
  '  in  S string "In String" = Locked',
  '[Open_1] F "Open"',
  '  in  exec "execute"',
].join("\n");

// The editor's own clipboard form: an event, a call and a reroute node on the wire between.
const CLIPBOARD = [
  'Begin Object Class=/Script/BlueprintGraph.K2Node_Event Name="K2Node_Event_0"',
  '   EventReference=(MemberParent="/Script/CoreUObject.Class\'/Script/Engine.Actor\'",MemberName="ReceiveBeginPlay")',
  "   bOverrideFunction=True",
  "   NodePosX=0",
  "   NodePosY=0",
  "   NodeGuid=0A1B2C3D4E5F60718293A4B5C6D7E8F9",
  '   CustomProperties Pin (PinId=11111111111111111111111111111111,PinName="then",Direction="EGPD_Output",PinType.PinCategory="exec",LinkedTo=(K2Node_Knot_0 33333333333333333333333333333333,),PersistentGuid=00000000000000000000000000000000,bHidden=False,)',
  "End Object",
  'Begin Object Class=/Script/BlueprintGraph.K2Node_Knot Name="K2Node_Knot_0"',
  "   NodePosX=200",
  "   NodePosY=16",
  '   CustomProperties Pin (PinId=33333333333333333333333333333333,PinName="InputPin",PinType.PinCategory="exec",LinkedTo=(K2Node_Event_0 11111111111111111111111111111111,),PersistentGuid=00000000000000000000000000000000,bHidden=False,)',
  '   CustomProperties Pin (PinId=44444444444444444444444444444444,PinName="OutputPin",Direction="EGPD_Output",PinType.PinCategory="exec",LinkedTo=(K2Node_CallFunction_0 22222222222222222222222222222222,),PersistentGuid=00000000000000000000000000000000,bHidden=False,)',
  "End Object",
  'Begin Object Class=/Script/BlueprintGraph.K2Node_CallFunction Name="K2Node_CallFunction_0"',
  '   FunctionReference=(MemberParent="/Script/CoreUObject.Class\'/Script/Engine.KismetSystemLibrary\'",MemberName="PrintString")',
  "   NodePosX=400",
  "   NodePosY=0",
  '   CustomProperties Pin (PinId=22222222222222222222222222222222,PinName="execute",PinType.PinCategory="exec",LinkedTo=(K2Node_Knot_0 44444444444444444444444444444444,),PersistentGuid=00000000000000000000000000000000,bHidden=False,)',
  '   CustomProperties Pin (PinId=55555555555555555555555555555555,PinName="InString",PinType.PinCategory="string",DefaultValue="Hello",PersistentGuid=00000000000000000000000000000000,bHidden=False,)',
  "End Object",
  "",
].join("\n");

async function functionNamed(blueprintId, name) {
  const functions = await call("list_functions", { blueprintId });
  return functions.find((f) => f.name === name);
}

async function openProject(page, name) {
  await page
    .getByRole("list", { name: "Projects" })
    .getByText(name, { exact: true })
    .click();
}

async function importText(panel, text, name = null) {
  await panel.getByLabel("Text to import").fill(text);
  if (name !== null) await panel.getByLabel("Function name").fill(name);
  await panel.getByRole("button", { name: "Import as Function" }).click();
}

test("pasted BGL becomes a new function that opens on the canvas with its nodes and wires", async () => {
  const { bp } = await seedBlueprint(call, "Castle", "BP_Door");
  const page = await openPage(session.browser, session.program.url);
  await openProject(page, "Castle");
  const panel = await openPanel(page, "Import BGL");

  await panel.getByLabel("Text to import").fill(BGL);
  await panel.getByText("BGL detected").waitFor();
  assert.equal(
    await panel.getByLabel("Function name").inputValue(),
    "OpenDoor",
  );
  assert.equal(await panel.getByLabel("Target Blueprint").inputValue(), bp.id);
  // The text is read in a worker, off the page's thread.
  const worker = page.waitForRequest(/planWorker-[\w-]+\.js$/);
  await panel.getByRole("button", { name: "Import as Function" }).click();
  await worker;
  await panel
    .getByRole("status")
    .getByText('"OpenDoor" imported to BP_Door (5 nodes, BGL)')
    .waitFor();
  assert.equal(await panel.getByLabel("Text to import").inputValue(), "");

  const fn = await functionNamed(bp.id, "OpenDoor");
  const graph = await call("get_function_graph", { functionId: fn.id });
  assert.equal(graph.nodes.length, 5);
  assert.equal(graph.edges.length, 4);
  const cache = await call("get_bgl_cache", { functionId: fn.id });
  assert.equal(cache.bgl_text, BGL);

  const workspace = page.getByRole("region", { name: "Blueprints" });
  await workspace.locator("h1").getByText("OpenDoor").waitFor();
  await page.locator(".react-flow__node").nth(4).waitFor();
  assert.equal(
    await page.locator(".react-flow__node").count(),
    graph.nodes.length,
  );
  assert.equal(
    await page.locator(".react-flow__edge").count(),
    graph.edges.length,
  );
  for (const title of ["Branch", "Print String", "Open"])
    await page
      .locator(".react-flow__node")
      .getByText(title, { exact: true })
      .first()
      .waitFor();
});

// The BGL tab's text as a user selects it, its arrows drawn "→", and the same with a line that
// links to a node the text lacks.
const GHOST = '  out exec "then" → Ghost_1.execute';
const shownCases = [
  { name: "as shown", edit: (shown) => shown, note: null },
  {
    name: "with a link to a node it lacks",
    edit: (shown) => `${shown.trimEnd()}\n${GHOST}`,
    note: (shown) =>
      "1 line not read, so their wires are not on the canvas:\n" +
      `line ${shown.trimEnd().split("\n").length + 1}: out exec "then" -> Ghost_1.execute`,
  },
];

for (const { name, edit, note } of shownCases) {
  test(`the BGL tab's text ${name} imports back with every wire it can read, and names what it cannot`, async () => {
    const project = `Keep ${name}`;
    const { bp } = await seedBlueprint(call, project, "BP_Door");
    const page = await openPage(session.browser, session.program.url);
    await openProject(page, project);
    const panel = await openPanel(page, "Import BGL");
    await importText(panel, BGL);
    await panel
      .getByRole("status")
      .getByText('"OpenDoor" imported to BP_Door (5 nodes, BGL)')
      .waitFor();
    const workspace = page.getByRole("region", { name: "Blueprints" });
    await workspace.getByRole("tab", { name: "BGL" }).click();
    const bglText = workspace.getByLabel("BGL text", { exact: true });
    await bglText.getByText('"OpenDoor"').first().waitFor();
    const shown = await bglText.innerText();
    assert.match(shown, /→/);

    const text = edit(shown);
    await importText(panel, text, "Again");
    const imported = '"Again" imported to BP_Door (5 nodes, BGL)';
    await panel
      .getByRole("status")
      .getByText(note ? `⚠ ${imported}` : imported, { exact: true })
      .waitFor();
    if (note)
      assert.equal(await panel.getByRole("alert").innerText(), note(shown));
    else assert.equal(await panel.getByRole("alert").count(), 0);
    const fn = await functionNamed(bp.id, "Again");
    const graph = await call("get_function_graph", { functionId: fn.id });
    assert.equal(graph.edges.length, 4);
  });
}

test("editor clipboard text is imported with a BGL cache written from it, reroute nodes counted", async () => {
  const { bp } = await seedBlueprint(call, "Garden", "BP_Gate");
  const page = await openPage(session.browser, session.program.url);
  await openProject(page, "Garden");
  const panel = await openPanel(page, "Import BGL");

  await panel.getByLabel("Text to import").fill(CLIPBOARD);
  await panel.getByText("UE5 clipboard detected").waitFor();
  assert.equal(
    await panel.getByLabel("Function name").inputValue(),
    "ReceiveBeginPlay",
  );
  await panel.getByRole("button", { name: "Import as Function" }).click();
  await panel
    .getByRole("status")
    .getByText('"ReceiveBeginPlay" imported to BP_Gate (3 nodes, UE5)')
    .waitFor();

  const fn = await functionNamed(bp.id, "ReceiveBeginPlay");
  const graph = await call("get_function_graph", { functionId: fn.id });
  assert.deepEqual(graph.nodes.map((n) => n.node_type).sort(), [
    "Ev",
    "F",
    "Knot",
  ]);
  assert.equal(graph.edges.length, 2);
  const print = graph.nodes.find((n) => n.node_type === "F");
  assert.equal(
    print.pins.find((p) => p.name === "InString").default_value,
    "Hello",
  );
  const cache = await call("get_bgl_cache", { functionId: fn.id });
  assert.match(cache.bgl_text, /^# BGL v2\.0\n/);
  assert.match(cache.bgl_text, /"Print String"/);
  await page.locator(".react-flow__node").nth(2).waitFor();
  assert.equal(await page.locator(".react-flow__node").count(), 3);
});

// The same copy with a comment box among its nodes, cut short before its last "End Object".
const CLIPBOARD_CUT = CLIPBOARD.replace(
  "Begin Object Class=/Script/BlueprintGraph.K2Node_Knot",
  [
    'Begin Object Class=/Script/UnrealEd.EdGraphNode_Comment Name="EdGraphNode_Comment_0"',
    '   NodeComment="Start up"',
    "End Object",
    "Begin Object Class=/Script/BlueprintGraph.K2Node_Knot",
  ].join("\n"),
).slice(0, CLIPBOARD.lastIndexOf("End Object"));

test("an import of editor text names what it could not read, and where the text was cut", async () => {
  await seedBlueprint(call, "Harbour", "BP_Crane");
  const page = await openPage(session.browser, session.program.url);
  await openProject(page, "Harbour");
  const panel = await openPanel(page, "Import BGL");

  await importText(panel, CLIPBOARD_CUT, "Lift");
  await panel
    .getByRole("status")
    .getByText('⚠ "Lift" imported to BP_Crane (3 nodes, UE5)')
    .waitFor();
  assert.equal(
    await panel.getByRole("alert").innerText(),
    [
      '1 node not read: comment box "Start up"',
      "the text ends inside a node: K2Node_CallFunction_0 lacks what followed the cut",
    ].join("\n"),
  );
});

// A getter feeding two reroute nodes copied together, which carry the same two pin ids, each on
// to its own Print String.
const pinLine = (id, name, category, more = "") =>
  `   CustomProperties Pin (PinId=${id},PinName="${name}",PinType.PinCategory="${category}",${more}PersistentGuid=00000000000000000000000000000000,bHidden=False,)`;
const block = (nodeClass, name, lines) => [
  `Begin Object Class=/Script/BlueprintGraph.${nodeClass} Name="${name}"`,
  "   NodePosX=0",
  "   NodePosY=0",
  ...lines,
  "End Object",
];
const SHARED_KNOTS = [
  ...block("K2Node_VariableGet", "K2Node_VariableGet_0", [
    '   VariableReference=(MemberName="Health",bSelfContext=True)',
    pinLine("A1", "Health", "float", 'Direction="EGPD_Output",'),
  ]),
  ...[0, 1].flatMap((i) => [
    ...block("K2Node_Knot", `K2Node_Knot_${i}`, [
      pinLine(
        "C1",
        "InputPin",
        "float",
        "LinkedTo=(K2Node_VariableGet_0 A1,),",
      ),
      pinLine("C2", "OutputPin", "float", 'Direction="EGPD_Output",'),
    ]),
    ...block("K2Node_CallFunction", `K2Node_CallFunction_${i}`, [
      '   FunctionReference=(MemberName="PrintString")',
      pinLine(
        `B${i}`,
        "InString",
        "string",
        `LinkedTo=(K2Node_Knot_${i} C2,),`,
      ),
    ]),
  ]),
  "",
].join("\n");

test("reroute nodes that share pin ids are imported whole, each with its own wires", async () => {
  const { bp } = await seedBlueprint(call, "Attic", "BP_Lamp");
  const page = await openPage(session.browser, session.program.url);
  await openProject(page, "Attic");
  const panel = await openPanel(page, "Import BGL");
  await importText(panel, SHARED_KNOTS, "Glow");
  await panel
    .getByRole("status")
    .getByText('"Glow" imported to BP_Lamp (5 nodes, UE5)')
    .waitFor();

  const fn = await functionNamed(bp.id, "Glow");
  const graph = await call("get_function_graph", { functionId: fn.id });
  const names = new Map(
    graph.nodes.map((n, i) => [n.id, `${n.node_type}${i}`]),
  );
  assert.deepEqual(
    graph.edges
      .map((e) => `${names.get(e.from_node)}>${names.get(e.to_node)}`)
      .sort(),
    ["G0>Knot1", "G0>Knot3", "Knot1>F2", "Knot3>F4"],
  );
});

test("a name used twice gets (2); text without nodes and unknown text write nothing", async () => {
  const { bp } = await seedBlueprint(call, "Tower", "BP_Stairs");
  const page = await openPage(session.browser, session.program.url);
  await openProject(page, "Tower");
  const panel = await openPanel(page, "Import BGL");
  const status = panel.getByRole("status");

  await importText(panel, BGL, "Jump");
  await status
    .getByText('"Jump" imported to BP_Stairs (5 nodes, BGL)')
    .waitFor();
  await importText(panel, BGL, "Jump");
  await status
    .getByText('"Jump (2)" imported to BP_Stairs (5 nodes, BGL)')
    .waitFor();

  await importText(
    panel,
    "# BGL v2.0\n\n# (no nodes — graph is empty)",
    "Nothing",
  );
  await status
    .getByText("No nodes found in the pasted text — nothing imported")
    .waitFor();
  // A node line that cannot be read is named under the refusal.
  await importText(panel, '# BGL v2.0\n[Bad_1] Fn "Oops" @ left,1', "Bad");
  await status
    .getByText("No nodes found in the pasted text — nothing imported", {
      exact: true,
    })
    .waitFor();
  await panel
    .getByRole("alert")
    .getByText('line 2: [Bad_1] Fn "Oops" @ left,1')
    .waitFor();
  await panel.getByLabel("Text to import").fill("just some words");
  await panel.getByText("Unknown format").waitFor();
  assert.equal(
    await panel
      .getByRole("button", { name: "Import as Function" })
      .isDisabled(),
    true,
  );

  const names = (await call("list_functions", { blueprintId: bp.id })).map(
    (f) => f.name,
  );
  assert.deepEqual(names.sort(), ["Jump", "Jump (2)"]);

  await panel.getByRole("button", { name: "Clear" }).click();
  assert.equal(await panel.getByLabel("Text to import").inputValue(), "");
  assert.equal(await panel.getByLabel("Function name").inputValue(), "");
  assert.equal(await status.count(), 0);
});

// A paste through the clipboard over the field's whole text. The text is built in the page, so
// megabytes do not travel through the test driver.
async function pasteRepeated(panel, head, unit, count) {
  const field = panel.getByLabel("Text to import");
  await field.evaluate(
    (_, [head, unit, count]) =>
      navigator.clipboard.writeText(head + unit.repeat(count)),
    [head, unit, count],
  );
  await field.click();
  await field.press("Control+a");
  await field.press("Control+v");
}

test("a megabyte of text without nodes ends in the message and writes nothing", async () => {
  const { bp } = await seedBlueprint(call, "Cellar", "BP_Barrel");
  const page = await openPage(session.browser, session.program.url);
  await openProject(page, "Cellar");
  const panel = await openPanel(page, "Import BGL");
  const megabyte = 1_000_000;
  const pastes = [
    ["# BGL v2.0\n[", "[", megabyte, "BGL detected"],
    ['# BGL v2.0\nin exec "then" -> ', "a.", megabyte / 2, "BGL detected"],
    [
      "Begin Object Class=/Script/BlueprintGraph.K2Node_Knot\n",
      "(",
      megabyte,
      "UE5 clipboard detected",
    ],
  ];
  const status = panel.getByRole("status");
  for (const [i, [head, unit, count, format]] of pastes.entries()) {
    await pasteRepeated(panel, head, unit, count);
    await panel.getByText(format).waitFor(megabyteStep);
    await panel.getByLabel("Function name").fill(`Huge ${i}`, megabyteStep);
    await panel
      .getByRole("button", { name: "Import as Function" })
      .click(megabyteStep);
    await status
      .getByText("No nodes found in the pasted text — nothing imported")
      .waitFor(megabyteStep);
    await panel.getByRole("button", { name: "Clear" }).click(megabyteStep);
    await status.waitFor({ state: "detached" });
  }
  assert.deepEqual(await call("list_functions", { blueprintId: bp.id }), []);
});

test("a failing apply leaves no new function behind", async () => {
  const { bp } = await seedBlueprint(call, "Dungeon", "BP_Trap");
  const page = await openPage(session.browser, session.program.url);
  await openProject(page, "Dungeon");
  const panel = await openPanel(page, "Import BGL");
  // A pin of neither direction is refused by the pin table's check: the apply fails part-way.
  await page.route("**/ipc/apply_bgl_to_canvas", async (route) => {
    const body = route.request().postDataJSON();
    body.input.nodes.at(-1).pins[0].direction = "sideways";
    await route.continue({ postData: JSON.stringify(body) });
  });
  await importText(panel, BGL, "Spikes");
  await panel
    .getByRole("status")
    .getByText(/CHECK constraint/)
    .waitFor();
  assert.equal(await functionNamed(bp.id, "Spikes"), undefined);
});

test("without an active project the panel asks for one; closing it drops what was typed", async () => {
  const page = await openPage(session.browser, session.program.url);
  const panel = await openPanel(page, "Import BGL");
  await panel.getByText("Open a project first").waitFor();

  await call("create_project", { input: { name: "Keep", directory: "Keep" } });
  await page.reload();
  await openProject(page, "Keep");
  const reopened = await openPanel(page, "Import BGL");
  await reopened.getByLabel("Text to import").fill(BGL);
  assert.equal(
    await reopened.getByLabel("Target Blueprint").textContent(),
    "No blueprints — create one first",
  );
  assert.equal(
    await reopened
      .getByRole("button", { name: "Import as Function" })
      .isDisabled(),
    true,
  );
  await page.getByRole("button", { name: "Import BGL", exact: true }).click();
  await reopened.waitFor({ state: "detached" });
  const again = await openPanel(page, "Import BGL");
  assert.equal(await again.getByLabel("Text to import").inputValue(), "");
});

// Editor text holding what a lossy text form changes: an address, six decimals, a long string,
// blanks at a value's end, a line break, and pins labelled with blanks only, all wired.
const editorPin = (id, name, category, props = "") =>
  `   CustomProperties Pin (PinId=${id},PinName="${name}",PinType.PinCategory="${category}",${props}PersistentGuid=00000000000000000000000000000000,bHidden=False,)`;
const editorNode = (nodeClass, name, [x, y], lines) =>
  [
    `Begin Object Class=/Script/BlueprintGraph.${nodeClass} Name="${name}"`,
    ...lines.filter((l) => !l.startsWith("   CustomProperties")),
    `   NodePosX=${x}`,
    `   NodePosY=${y}`,
    ...lines.filter((l) => l.startsWith("   CustomProperties")),
    "End Object",
  ].join("\n");
const calling = (member) =>
  `   FunctionReference=(MemberParent="/Script/CoreUObject.Class'/Script/Engine.KismetSystemLibrary'",MemberName="${member}")`;
const OUT = 'Direction="EGPD_Output",';
const blank = (label) =>
  `PinFriendlyName=NSLOCTEXT("K2Node", "Blank", "${label}"),`;
const LONG = "The quick brown fox jumps over the lazy dog. "
  .repeat(5)
  .slice(0, 200);
const AWKWARD = [
  editorNode(
    "K2Node_Event",
    "K2Node_Event_0",
    [0, 0],
    [
      '   EventReference=(MemberParent="/Script/CoreUObject.Class\'/Script/Engine.Actor\'",MemberName="ReceiveBeginPlay")',
      editorPin(
        "A1",
        "then",
        "exec",
        `${OUT}LinkedTo=(K2Node_MacroInstance_0 B1,),`,
      ),
    ],
  ),
  editorNode(
    "K2Node_VariableGet",
    "K2Node_VariableGet_0",
    [0, 208],
    [
      '   VariableReference=(MemberName="Counter",bSelfContext=True)',
      editorPin("EE1", "Counter", "int", OUT),
    ],
  ),
  editorNode(
    "K2Node_MacroInstance",
    "K2Node_MacroInstance_0",
    [304, 0],
    [
      "   MacroGraphReference=(MacroGraph=EdGraph'/Engine/EditorBlueprintResources/StandardMacros.StandardMacros:IncrementInt')",
      editorPin("B1", "execute", "exec"),
      editorPin(
        "B2",
        "then",
        "exec",
        `${OUT}LinkedTo=(K2Node_CallFunction_0 C1,),`,
      ),
      editorPin(
        "B3",
        "Value",
        "int",
        `${blank(" ")}LinkedTo=(K2Node_VariableGet_0 EE1,),`,
      ),
      editorPin("B4", "Result", "int", `${OUT}${blank("  ")}`),
    ],
  ),
  editorNode(
    "K2Node_CallFunction",
    "K2Node_CallFunction_0",
    [608, 0],
    [
      calling("CreateOSCClient"),
      editorPin("C1", "execute", "exec"),
      editorPin(
        "C2",
        "then",
        "exec",
        `${OUT}LinkedTo=(K2Node_CallFunction_1 D1,),`,
      ),
      editorPin("C3", "SendIPAddress", "string", 'DefaultValue="123.456.0.0",'),
      editorPin(
        "C4",
        "SendPort",
        "int",
        "LinkedTo=(K2Node_MacroInstance_0 B4,),",
      ),
    ],
  ),
  editorNode(
    "K2Node_CallFunction",
    "K2Node_CallFunction_1",
    [912, 0],
    [
      calling("Delay"),
      editorPin("D1", "execute", "exec"),
      editorPin(
        "D2",
        "then",
        "exec",
        `${OUT}LinkedTo=(K2Node_CallFunction_2 E1,),`,
      ),
      editorPin("D3", "Duration", "real", 'DefaultValue="0.016667",'),
    ],
  ),
  editorNode(
    "K2Node_CallFunction",
    "K2Node_CallFunction_2",
    [1216, 0],
    [
      calling("PrintString"),
      editorPin("E1", "execute", "exec"),
      editorPin("E2", "InString", "string", `DefaultValue="${LONG}",`),
    ],
  ),
  editorNode(
    "K2Node_CallFunction",
    "K2Node_CallFunction_3",
    [1216, 208],
    [
      calling("Concat_StrStr"),
      editorPin("F1", "A", "string", 'DefaultValue="Address: ",'),
      editorPin(
        "F2",
        "B",
        "string",
        'DefaultValue="First line\\nSecond line",',
      ),
    ],
  ),
  "",
].join("\n");

/** A stored graph as the user sees it: nodes by place, pins with defaults, wires by pin. */
function seenGraph(graph) {
  const nodes = graph.nodes.toSorted((a, b) => a.y - b.y || a.x - b.x);
  const pinAt = new Map();
  nodes.forEach((n, i) =>
    n.pins.forEach((p) =>
      pinAt.set(p.id, `${i} ${n.name}.${JSON.stringify(p.name)}`),
    ),
  );
  return {
    nodes: nodes.map((n) => ({
      node: n.name,
      // BGL names the editor's float "real".
      pins: n.pins.map((p) => [
        p.direction,
        p.pin_type.replace(/^float$/, "real"),
        p.name,
        p.default_value,
      ]),
    })),
    wires: graph.edges
      .map((e) => `${pinAt.get(e.from_pin)} > ${pinAt.get(e.to_pin)}`)
      .sort(),
  };
}

test("a function's BGL, copied from its tab and pasted into Import BGL, is stored as the same graph", async () => {
  const { bp } = await seedBlueprint(call, "Relay", "BP_Relay");
  const page = await openPage(session.browser, session.program.url);
  await openProject(page, "Relay");
  const panel = await openPanel(page, "Import BGL");
  await importText(panel, AWKWARD, "Original");
  await panel
    .getByRole("status")
    .getByText('"Original" imported to BP_Relay (7 nodes, UE5)')
    .waitFor();

  const workspace = page.getByRole("region", { name: "Blueprints" });
  await workspace.getByRole("tab", { name: "BGL" }).click();
  await workspace
    .getByLabel("BGL text", { exact: true })
    .getByText('"Create OSC Client"')
    .waitFor();
  await workspace.getByRole("button", { name: "Copy BGL" }).click();
  await workspace.getByRole("button", { name: "✓ Copied" }).waitFor();
  await panel.getByLabel("Text to import").focus();
  await page.keyboard.press("Control+V");
  await panel.getByText("BGL detected").waitFor();
  await panel.getByLabel("Function name").fill("Again");
  await panel.getByRole("button", { name: "Import as Function" }).click();
  const status = panel.getByRole("status").getByText(/"Again" imported/);
  await status.waitFor();
  assert.equal(
    await status.innerText(),
    '"Again" imported to BP_Relay (7 nodes, BGL)',
  );

  const stored = async (name) => {
    const fn = await functionNamed(bp.id, name);
    return seenGraph(await call("get_function_graph", { functionId: fn.id }));
  };
  const original = await stored("Original");
  assert.equal(original.wires.length, 6);
  assert.deepEqual(await stored("Again"), original);
});

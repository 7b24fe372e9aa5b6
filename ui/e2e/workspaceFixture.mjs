// Blueprints as the editor plug-in posts them, for the workspace and canvas tests and the
// benchmarks: a function "Move" whose call node has a name that looks like markup, a second
// function "Other", and long chains of calls.

export const HOSTILE = "<img src=x onerror=alert(1)>";

export const pin = (id, name, direction, pin_type, extra = {}) => ({
  id,
  name,
  direction,
  pin_type,
  ...extra,
});

export function moveFunction(prefix = "") {
  const p = (id) => `${prefix}${id}`;
  return {
    name: "Move",
    nodes: [
      {
        id: p("entry"),
        node_type: "FEntry",
        name: "Move",
        x: 0,
        y: 0,
        pins: [
          pin(p("entry-then"), "then", "output", "exec"),
          pin(p("entry-speed"), "Speed", "output", "float"),
        ],
      },
      {
        id: p("call"),
        node_type: "F",
        name: HOSTILE,
        x: 320,
        y: 0,
        pins: [
          pin(p("call-exec"), "execute", "input", "exec"),
          pin(p("call-then"), "then", "output", "exec"),
          pin(p("call-value"), "Value", "input", "double"),
          pin(p("call-count"), "Count", "input", "int", { default_value: "3" }),
        ],
      },
      {
        id: p("branch"),
        node_type: "Br",
        name: "Branch",
        x: 680,
        y: 0,
        pins: [
          pin(p("branch-exec"), "execute", "input", "exec"),
          pin(p("branch-cond"), "Condition", "input", "bool"),
          pin(p("branch-true"), "True", "output", "exec"),
          pin(p("branch-false"), "False", "output", "exec"),
        ],
      },
      {
        id: p("print"),
        node_type: "F",
        name: "Print String",
        x: 1000,
        y: 0,
        pins: [
          pin(p("print-exec"), "execute", "input", "exec"),
          pin(p("print-then"), "then", "output", "exec"),
          pin(p("print-text"), "In String", "input", "string"),
        ],
      },
    ],
    edges: [
      {
        from_node: p("entry"),
        from_pin: p("entry-then"),
        to_node: p("call"),
        to_pin: p("call-exec"),
      },
      {
        from_node: p("call"),
        from_pin: p("call-then"),
        to_node: p("branch"),
        to_pin: p("branch-exec"),
      },
      {
        from_node: p("entry"),
        from_pin: p("entry-speed"),
        to_node: p("call"),
        to_pin: p("call-value"),
      },
    ],
    local_variables: [{ name: "Steps", type: "int", default: "0" }],
  };
}

export function otherFunction(prefix = "") {
  return {
    name: "Other",
    nodes: [
      {
        id: `${prefix}other-entry`,
        node_type: "FEntry",
        name: "Other",
        x: 0,
        y: 0,
        pins: [pin(`${prefix}other-then`, "then", "output", "exec")],
      },
    ],
    edges: [],
  };
}

/**
 * A chain of `n` calls after an entry node named `name`, ids `${prefix}-${i}`, exec wires all
 * along. With `values`, each call also has a float input and output, and the output of each node
 * feeds the input of the next even one.
 */
export function chainFunction(
  name,
  n,
  {
    prefix = name,
    values = true,
    callName = (i) => `Call ${i % 37}`,
    at = (i) => ({ x: (i % 40) * 320, y: Math.floor(i / 40) * 180 }),
  } = {},
) {
  const nodes = [];
  const edges = [];
  const wire = (from, fromPin, to, toPin) =>
    edges.push({
      from_node: from,
      from_pin: `${from}-${fromPin}`,
      to_node: to,
      to_pin: `${to}-${toPin}`,
    });
  for (let i = 0; i < n; i++) {
    const id = `${prefix}-${i}`;
    const pins = [
      pin(`${id}-in`, "execute", "input", "exec"),
      pin(`${id}-out`, "then", "output", "exec"),
    ];
    if (values)
      pins.push(
        pin(`${id}-v`, "Value", "input", "float", { default_value: "1.5" }),
        pin(`${id}-r`, "Result", "output", "float"),
      );
    nodes.push({
      id,
      node_type: i === 0 ? "FEntry" : "F",
      name: i === 0 ? name : callName(i),
      ...at(i),
      pins,
    });
    if (i === 0) continue;
    const prev = `${prefix}-${i - 1}`;
    wire(prev, "out", id, "in");
    if (values && i % 2 === 0) wire(prev, "r", id, "v");
  }
  return { name, nodes, edges };
}

/** One Blueprint in a project of its own; node and pin ids start with the prefix, since ids are unique in the whole database. */
export function blueprintPayload(name, prefix) {
  return {
    project: `Racing ${name}`,
    blueprint: name,
    functions: [moveFunction(prefix), otherFunction(prefix)],
    variables: [
      {
        name: "MaxSpeed",
        type: "float",
        default: "1200.0",
        category: "Driving",
      },
      { name: "Wheels", type: "TArray<UObject>" },
    ],
  };
}

// What the text engines write for "Move" (the BGL tab draws "->" as an arrow).
export const MOVE_BGL = [
  "# BGL v2.0",
  "",
  '[Move_1] FEntry "Move" @ 0,0',
  '  out exec "then" -> img_src_x_onerror_alert_1_1.execute',
  '  out S float "Speed"',
  "",
  `[img_src_x_onerror_alert_1_1] F "${HOSTILE}" @ 320,0`,
  '  in  exec "execute"',
  '  out exec "then" -> Branch_1.execute',
  '  in  S double "Value" <- Move_1.Speed',
  '  in  S int "Count" =3',
  "",
  '[Branch_1] Br "Branch" @ 680,0',
  '  in  exec "execute"',
  '  in  S bool "Condition"',
  '  out exec "True"',
  '  out exec "False"',
  "",
  '[Print_String_1] F "Print String" @ 1000,0',
  '  in  exec "execute"',
  '  out exec "then"',
  '  in  S string "In String"',
].join("\n");

export const MOVE_PSEUDOCODE = [
  "fn Move(Speed: float) {",
  `  ${HOSTILE}(Value: Speed, Count: 3)`,
  "  if (Condition) {",
  "    // empty",
  "  }",
  "}",
].join("\n");

// The screen centre of a pin's connection handle.
export async function handleCentre(page, pinId) {
  const box = await page
    .locator(`.react-flow__handle[data-handleid="${pinId}"]`)
    .boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

export async function dragWire(page, fromPin, toPin) {
  const from = await handleCentre(page, fromPin);
  const to = await handleCentre(page, toPin);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.mouse.up();
}

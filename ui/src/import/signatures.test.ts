import { expect, test } from "vitest";
import { signatureBglSnippet, toSignatureResult } from "./signatures";

const pins = (...list: [string, string, string][]) =>
  JSON.stringify(
    list.map(([name, direction, pin_type]) => ({ name, direction, pin_type })),
  );

test.each<{
  name: string;
  match: {
    func_name: string;
    node_type: string;
    is_pure: boolean;
    pins_json: string;
  };
  snippet: string[];
}>([
  {
    name: "an impure call gets its execution lines around the data inputs",
    match: {
      func_name: "Print String",
      node_type: "F",
      is_pure: false,
      pins_json: pins(["In String", "input", "string"]),
    },
    snippet: [
      '[Print_String_1] F "Print String"',
      '  in  exec "execute"',
      '  in  S string "In String"',
      '  out exec "then"',
    ],
  },
  {
    name: "a pure node has no execution lines; stored exec pins are not repeated",
    match: {
      func_name: "Add",
      node_type: "Op",
      is_pure: true,
      pins_json: pins(
        ["A", "input", "int"],
        ["B", "input", "int"],
        ["ReturnValue", "output", "int"],
        ["then", "output", "exec"],
      ),
    },
    snippet: [
      '[Add_1] Op "Add"',
      '  in  S int "A"',
      '  in  S int "B"',
      '  out S int "ReturnValue"',
    ],
  },
  {
    name: "runs of white space in the id become one underscore; a missing code reads F",
    match: {
      func_name: "Get \t Actor  Location",
      node_type: "",
      is_pure: true,
      pins_json: pins(["ReturnValue", "output", "struct"]),
    },
    snippet: [
      '[Get_Actor_Location_1] F "Get \t Actor  Location"',
      '  out S struct "ReturnValue"',
    ],
  },
  {
    name: "pins that do not parse leave the node line and the execution lines",
    match: {
      func_name: "Jump",
      node_type: "F",
      is_pure: false,
      pins_json: "{oops",
    },
    snippet: ['[Jump_1] F "Jump"', '  in  exec "execute"', '  out exec "then"'],
  },
  {
    name: "pins that are not a list of objects count as none",
    match: {
      func_name: "Odd",
      node_type: "F",
      is_pure: true,
      pins_json:
        '[null, 3, "x", {"name": 5, "direction": "input", "pin_type": "int"}]',
    },
    snippet: ['[Odd_1] F "Odd"', '  in  S int ""'],
  },
])("$name", ({ match, snippet }) => {
  expect(signatureBglSnippet(toSignatureResult(match))).toBe(
    snippet.join("\n"),
  );
});

import { describe, expect, it } from "vitest";
import {
  extractBglBlock,
  parseAiBgl,
  toApplyGraph,
  type AiEdge,
  type AiNode,
} from "./aiBgl";

describe("extractBglBlock", () => {
  const cases: { name: string; answer: string; bgl: string | null }[] = [
    {
      name: "a fenced block with a language word after an explanation",
      answer:
        'Here it is:\n```bgl\n# BGL v2.0\n[A_1] F "A"\n```\nEnjoy.\n# BGL v2.0 mentioned later',
      bgl: '# BGL v2.0\n[A_1] F "A"',
    },
    {
      name: "a fence without a language word",
      answer: '```\n# BGL v2.0\n\n[A_1] F "A"\n\n```',
      bgl: '# BGL v2.0\n\n[A_1] F "A"',
    },
    {
      name: "a fenced block that is not BGL is passed over for the header",
      answer: 'Plan:\n```json\n{"a":1}\n```\nthen # BGL v2.0\n[B_1] F "B"\n  ',
      bgl: '# BGL v2.0\n[B_1] F "B"',
    },
    {
      name: "raw BGL from the header to the end",
      answer: '  # BGL v2.0\n[A_1] F "A"\n',
      bgl: '# BGL v2.0\n[A_1] F "A"',
    },
    { name: "no header", answer: '```\n[A_1] F "A"\n```', bgl: null },
  ];
  it.each(cases)("$name", ({ answer, bgl }) => {
    expect(extractBglBlock(answer)).toBe(bgl);
  });
});

const edgeList = (edges: AiEdge[]) =>
  edges.map((e) => `${e.fromBglId} -> ${e.toBglId}`);
const pinList = (nodes: AiNode[]) =>
  nodes.flatMap((n) =>
    n.pins.map(
      (p) =>
        `${p.bglId} ${p.direction} ${p.container} ${p.pinType}` +
        (p.defaultValue !== undefined ? ` =${p.defaultValue}` : ""),
    ),
  );

describe("parseAiBgl reads pins and links", () => {
  const cases: {
    name: string;
    lines: string[];
    nodes?: string[];
    pins?: string[];
    edges?: string[];
  }[] = [
    {
      name: "header, comments and lines before the first node are skipped; positions ignored",
      lines: [
        "# BGL v2.0",
        '  in S int "Orphan"',
        '[Print_1] F "Print String" @ 900,900',
        "  # a comment",
        '  in exec "execute"',
      ],
      nodes: ["Print_1 F Print String"],
      pins: ["Print_1__execute input S exec"],
    },
    {
      name: "an execution line with two targets connects both",
      lines: [
        '[A_1] F "A"',
        '  out exec "then" -> B_1.execute, -> C_1.execute',
        '[B_1] F "B"',
        '  in exec "execute"',
        '[C_1] F "C"',
        '  in exec "execute"',
      ],
      edges: ["A_1__then -> B_1__execute", "A_1__then -> C_1__execute"],
    },
    {
      name: "a target on an execution input is ignored",
      lines: [
        '[A_1] F "A"',
        '  out exec "then"',
        '[B_1] F "B"',
        '  in exec "execute" -> A_1.then',
      ],
      edges: [],
    },
    {
      name: "data pins: float becomes real, containers, defaults, every link form",
      lines: [
        '[Get_1] G "Health"',
        '  out S float "Health" -> Add_1.A',
        '  out A int "Ids"',
        '[Add_1] Op "Add"',
        '  in S float "A"',
        '  in S float "B" = 2.5 ',
        '  in Map string "M" <- Get_1.Ids',
        '  in St name "Link" = Get_1.Health',
        '  in S int "Odd" -> Get_1.Ids',
      ],
      pins: [
        "Get_1__Health output S real",
        "Get_1__Ids output A int",
        "Add_1__A input S real",
        "Add_1__B input S real =2.5",
        "Add_1__M input Map string",
        "Add_1__Link input St name",
        "Add_1__Odd input S int",
      ],
      edges: [
        "Get_1__Health -> Add_1__A",
        "Get_1__Ids -> Add_1__M",
        "Get_1__Health -> Add_1__Link",
      ],
    },
    {
      name: "unreadable lines are skipped",
      lines: [
        ' [Indented_1] F "Not a node"',
        '[Bad-Id] F "Dash"',
        '[A_1] F "A"',
        'in exec "not indented"',
        '  in Q int "unknown container"',
        '  sideways exec "x"',
      ],
      nodes: ["A_1 F A"],
      pins: [],
    },
    {
      name: "a link to a pin that no node has is dropped",
      lines: ['[A_1] F "A"', '  out exec "then" -> Ghost_1.execute'],
      edges: [],
    },
    {
      name: "a link written at both ends is kept once",
      lines: [
        '[Get_1] G "X"',
        '  out S int "X" -> Set_1.Value',
        '[Set_1] Sv "X"',
        '  in S int "Value" <- Get_1.X',
      ],
      edges: ["Get_1__X -> Set_1__Value"],
    },
    {
      name: "a repeated link line is kept once, its pin too",
      lines: [
        '[A_1] F "A"',
        '  out exec "then" -> B_1.execute',
        '  out exec "then" -> B_1.execute',
        '[B_1] F "B"',
        '  in exec "execute"',
      ],
      pins: ["A_1__then output S exec", "B_1__execute input S exec"],
      edges: ["A_1__then -> B_1__execute"],
    },
  ];
  it.each(cases)("$name", ({ lines, nodes, pins, edges }) => {
    const graph = parseAiBgl(lines.join("\n"));
    if (nodes)
      expect(
        graph.nodes.map((n) => `${n.bglId} ${n.nodeType} ${n.name}`),
      ).toEqual(nodes);
    if (pins) expect(pinList(graph.nodes)).toEqual(pins);
    if (edges) expect(edgeList(graph.edges)).toEqual(edges);
  });

  it("gives the apply records, a missing default as null", () => {
    const graph = parseAiBgl(
      '[A_1] Op "A"\n  in S float "X" = 1\n  out S float "Y"',
    );
    expect(toApplyGraph(graph).nodes[0].pins).toEqual([
      {
        bgl_id: "A_1__X",
        name: "X",
        direction: "input",
        pin_type: "real",
        container: "S",
        default_value: "1",
      },
      {
        bgl_id: "A_1__Y",
        name: "Y",
        direction: "output",
        pin_type: "real",
        container: "S",
        default_value: null,
      },
    ]);
  });
});

const positions = (nodes: AiNode[]) =>
  Object.fromEntries(nodes.map((n) => [n.bglId, [n.x, n.y]]));

describe("layoutAiGraph", () => {
  const cases: {
    name: string;
    lines: string[];
    at: Record<string, [number, number]>;
  }[] = [
    {
      name: "the chain from the entry in a row; pure nodes below, 260 apart",
      lines: [
        '[Pure_1] Op "P" @ 5,5',
        '  out S int "V"',
        '[B_1] F "B"',
        '  in exec "execute"',
        '[Entry_1] FEntry "Entry"',
        '  out exec "then" -> A_1.execute',
        '[A_1] F "A"',
        '  in exec "execute"',
        '  out exec "then" -> B_1.execute',
        '[Pure_2] Op "Q"',
      ],
      at: {
        Entry_1: [0, 200],
        A_1: [340, 200],
        B_1: [680, 200],
        Pure_1: [0, 0],
        Pure_2: [260, 0],
      },
    },
    {
      name: "a chain that loops back stops at the repeat; the first node starts it without an entry",
      lines: [
        '[A_1] F "A"',
        '  in exec "execute"',
        '  out exec "then" -> B_1.execute',
        '[B_1] F "B"',
        '  in exec "execute"',
        '  out exec "then" -> A_1.execute',
      ],
      at: { A_1: [0, 200], B_1: [340, 200] },
    },
    {
      name: "the first qualifying link wins; a data link never chains",
      lines: [
        '[A_1] F "A"',
        '  out S int "V" -> C_1.V',
        '  out exec "then" -> B_1.execute',
        '  out exec "Completed" -> C_1.execute',
        '[B_1] F "B"',
        '  in exec "execute"',
        '[C_1] F "C"',
        '  in exec "execute"',
        '  in S int "V"',
      ],
      at: { A_1: [0, 200], B_1: [340, 200], C_1: [0, 0] },
    },
  ];
  it.each(cases)("$name", ({ lines, at }) => {
    expect(positions(parseAiBgl(lines.join("\n")).nodes)).toEqual(at);
  });
});

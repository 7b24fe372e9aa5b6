import type { Card } from "../types/planning";
import type { ListLoad } from "../store";

// The fixed texts of the Home view: shortcuts, tips, the MCP description and the prompt
// catalogue. "{blueprint}" in a prompt stands for the active Blueprint's name.

export const SHORTCUT_ROWS: { keys: string; description: string }[] = [
  { keys: "Ctrl+1–6", description: "Switch sections" },
  { keys: "Ctrl+Tab", description: "Switch to previous section" },
  { keys: "Ctrl+B", description: "Toggle sidebar" },
  { keys: "Ctrl+O", description: "Quick open function" },
  { keys: "Ctrl+F", description: "Search nodes on canvas" },
  { keys: "Right drag", description: "Pan canvas" },
  { keys: "Scroll wheel", description: "Zoom canvas" },
  { keys: "Right-click BP", description: "Quick actions menu" },
];

export const TIPS: { icon: string; text: string }[] = [
  {
    icon: "⌨",
    text: "Import BGL or UE5 clipboard via the Import tool in the Toolbox sidebar.",
  },
  {
    icon: "✦",
    text: "Right-click on any blueprint or function for quick context actions.",
  },
  {
    icon: "🃏",
    text: "Add Cards (bugs, features, notes) from the right-click menu or Cards section.",
  },
  {
    icon: "↑",
    text: '"Apply to UE5" sends your BGL directly to the running UE5 editor via the plugin. Experimental',
  },
  {
    icon: "🤖",
    text: "AI Chat understands your BGL — ask it to explain, refactor, or generate new functions.",
  },
];

export const MCP_CARDS: { icon: string; title: string; description: string }[] =
  [
    {
      icon: "📖",
      title: "Read your project",
      description:
        "Ask the AI to read all your blueprints and functions — it sees the same data you see in Wirevane and can explain what everything does.",
    },
    {
      icon: "🐞",
      title: "Find bugs automatically",
      description:
        "Ask the AI to scan your functions for bugs or edge cases and add them directly as bug Cards — so you can track and fix them one by one.",
    },
    {
      icon: "📐",
      title: "Design systems step by step",
      description:
        "Ask the AI to create a Design card with architecture, steps, and pseudocode — plan the whole system before writing a single function.",
    },
    {
      icon: "🗂",
      title: "Manage your Cards",
      description:
        "Ask the AI to review open cards, suggest what to work on next, or automatically add new bug and feature cards as it finds issues in your code.",
    },
    {
      icon: "⚙",
      title: "Work with C++ classes",
      description:
        "If you have imported C++ headers, the AI can read them alongside your blueprints and explain how the C++ side and Blueprint side work together.",
    },
    {
      icon: "✎",
      title: "Write and apply BGL (experimental)",
      description:
        "Once a design is ready, ask the AI to write the functions in BGL format — then review and apply them to UE5 directly from Wirevane.",
    },
  ];

/** One prompt: its wording with an active Blueprint (when it differs) and without. */
interface Prompt {
  withBlueprint?: string;
  without: string;
}

export const PROMPT_GROUPS: { label: string; prompts: Prompt[] }[] = [
  {
    label: "Explore & Understand",
    prompts: [
      {
        withBlueprint:
          "Read {blueprint} and give me a plain-language summary of what it does — list each function, what it's responsible for, and how they connect to each other",
        without:
          "Read my project and give me a plain-language overview — list each blueprint, what it's responsible for, and how they connect",
      },
      {
        withBlueprint:
          "Look at {blueprint} and tell me if there are any C++ classes imported in my project that relate to it — explain how the C++ side and the Blueprint side work together",
        without:
          "Look at my blueprints and any imported C++ classes — explain how the C++ side and the Blueprint side work together",
      },
      {
        withBlueprint:
          "Read {blueprint} and identify the most complex functions — explain what they do and flag anything that looks hard to maintain",
        without:
          "Read my project and identify the most complex or interconnected blueprints — explain what they do and flag anything that looks hard to maintain",
      },
    ],
  },
  {
    label: "Design & Plan",
    prompts: [
      {
        without:
          "I want to build a health system. Create a Design card for it with a clear description and step-by-step instructions — include pseudocode for each step so I know exactly what needs to be written.",
      },
      {
        without:
          "I want to add a stamina mechanic — drain on sprint, regen on idle. Create a Design card with the architecture, break it into steps, and write pseudocode for each one.",
      },
      {
        withBlueprint:
          "I want to add a new feature to {blueprint}. Create a Design card that describes the feature, breaks it into steps, and includes pseudocode for each step.",
        without:
          "I want to add a new feature to my project. Create a Design card that describes the feature, breaks it into steps, and includes pseudocode for each step.",
      },
      {
        without:
          "I want to build a save/load system. Create a Design card with the full architecture — what data to save, how to load it, which blueprints are involved — and add steps with pseudocode.",
      },
    ],
  },
  {
    label: "Review & Fix",
    prompts: [
      {
        withBlueprint:
          "Read {blueprint} and look for bugs, edge cases, or missing logic. For each issue you find, add a bug Card so I can track and fix them.",
        without:
          "Read my blueprints and look for bugs, edge cases, or missing logic. For each issue you find, add a bug Card so I can track and fix them.",
      },
      {
        without:
          "Check my open Cards — list the bugs and features, tell me which are highest priority, and suggest what to work on next.",
      },
      {
        withBlueprint:
          "Read {blueprint} and suggest improvements — functions that do too much, missing error handling, or logic that could be simplified. Add a feature Card for each suggestion.",
        without:
          "Read my project and suggest improvements — functions that do too much, missing error handling, or logic that could be simplified. Add a feature Card for each suggestion.",
      },
    ],
  },
  {
    label: "C++ & Blueprints",
    prompts: [
      {
        without:
          "Read my imported C++ classes and tell me which Blueprint functions call into them — are there any gaps where a Blueprint is doing work that should be in C++?",
      },
      {
        withBlueprint:
          "Look at the C++ classes in my project and check if {blueprint} uses them correctly — are there any mismatches between the C++ API and how the Blueprint calls it?",
        without:
          "Look at the C++ classes in my project and check if my blueprints use them correctly — are there any mismatches between the C++ API and how the blueprints call them?",
      },
      {
        without:
          "I want to expose a new C++ function to Blueprints. Read my existing C++ classes to understand the patterns used, then tell me exactly what to write.",
      },
    ],
  },
];

/** The prompt's text for the active Blueprint's name, or its project-wide wording. */
export function promptText(
  prompt: Prompt,
  blueprintName: string | null,
): string {
  return blueprintName && prompt.withBlueprint
    ? prompt.withBlueprint.replaceAll("{blueprint}", () => blueprintName)
    : prompt.without;
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export interface HomeCounts {
  blueprints: number;
  functions: number;
  openCards: number;
  openBugs: number;
  openFeatures: number;
  doneCards: number;
  classes: number;
  designs: number;
}

/** Counts for the tiles; cards are open until their status is "done". */
export function homeCounts(
  blueprints: number,
  functions: number,
  cards: Pick<Card, "kind" | "status">[],
  classes: number,
  designs: number,
): HomeCounts {
  const open = cards.filter((c) => c.status !== "done");
  return {
    blueprints,
    functions,
    openCards: open.length,
    openBugs: open.filter((c) => c.kind === "bug").length,
    openFeatures: open.filter((c) => c.kind === "feature").length,
    doneCards: cards.length - open.length,
    classes,
    designs,
  };
}

/** The six tiles' subtitles, in tile order. */
export function tileSubtitles(c: HomeCounts): string[] {
  return [
    plural(c.blueprints, "blueprint"),
    `across ${plural(c.blueprints, "blueprint")}`,
    `${plural(c.openBugs, "bug")} · ${plural(c.openFeatures, "feature")}`,
    `of ${c.openCards + c.doneCards} total`,
    c.classes === 0
      ? "no classes imported"
      : `${c.classes} ${c.classes === 1 ? "class" : "classes"} imported`,
    c.designs === 0 ? "no designs yet" : plural(c.designs, "design"),
  ];
}

/** A tile as its lists stand: a count only once every list it counts is in. */
export interface TileText {
  value: string;
  subtitle: string;
}

export function tileText(
  load: ListLoad,
  count: number,
  subtitle: string,
): TileText {
  if (load.state === "loading") return { value: "…", subtitle: "Loading…" };
  if (load.state === "failed")
    return { value: "—", subtitle: "cannot be read" };
  return { value: String(count), subtitle };
}

/** Two lists counted together: failed when either failed, else loading until both are in. */
export function bothLoads(a: ListLoad, b: ListLoad): ListLoad {
  if (a.state === "failed") return a;
  if (b.state === "failed") return b;
  return a.state === "loading" ? a : b;
}

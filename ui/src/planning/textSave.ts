// Saving a long text that another page or writer may have changed since this page loaded it:
// the write names the text it was made over (by its hash), and the store writes it only while
// that text is still stored, checking and writing in one step. When it is not, the stored text is
// read: a change made elsewhere is joined with the user's when the two touch different places
// and the joined text is written the same way; otherwise the save is refused, so neither side is
// lost unseen.
// The same steps run in a worker (the page's thread never holds a text of megabytes while it is
// sent or read back) and, where no worker starts, on the page's thread.
import type { Commands } from "../api/bridge";
import type { Card, DesignFull, UpdateCardInput } from "../types/planning";
import { mergeTexts } from "./textMerge";

export type SaveCommands = Pick<Commands, "invoke" | "prepare">;

/** The field that holds the text in its record. */
export type TextField = "body" | "overview" | "instructions" | "pseudocode";

export interface TextSave {
  field: TextField;
  /** The card, design or step whose text this is. */
  id: string;
  /** Where it is read: the card's project, or the design of the overview or the step. */
  ownerId: string;
  /** The text as this page last loaded or stored it. */
  base: string;
  /** The text as the user left it. */
  text: string;
  /** A card's other changed fields, written with its text. */
  card?: UpdateCardInput;
  /** The hashes of those fields as the page read them, which the store checks as the text's. */
  cardBases?: Record<string, string>;
}

export type SaveOutcome =
  /** Stored. `asSent`: the record's text is the one sent, left out of the answer. */
  | { outcome: "saved"; record: Record<string, unknown>; asSent: boolean }
  /** Not stored: the text was changed elsewhere where the user changed it too (or kept changing). */
  | { outcome: "changed"; theirs: string }
  /** Not stored: another field written with the text was changed elsewhere. */
  | { outcome: "clash"; field: string }
  | { outcome: "missing" }
  | { outcome: "failed"; error: unknown };

/** The value a text is stored as: a card without a description holds none. */
export const storedValue = (field: TextField, text: string) =>
  field === "body" && text === "" ? null : text;

const errorText = (error: unknown) =>
  error instanceof Error ? error.message : String(error);

// The store's answers for an item that is gone, before and after they named the kind.
export const isGone = (error: unknown) =>
  /not found|no rows/i.test(errorText(error));

/** The field the store refused to write over because it changed since it was read, or null. */
export const changedField = (error: unknown) =>
  /^Text changed: (\w+)$/.exec(errorText(error))?.[1] ?? null;

/** The SHA-256 of the text's UTF-8, in lower-case hex: how the store names the text it holds. */
export async function textHash(text: string): Promise<string> {
  const digest = await crypto.subtle.digest(
    "SHA-256",
    new TextEncoder().encode(text),
  );
  return Array.from(new Uint8Array(digest), (byte) =>
    byte.toString(16).padStart(2, "0"),
  ).join("");
}

/** The stored text, or undefined when its card, design or step is gone. */
async function readStoredText(
  { invoke }: SaveCommands,
  job: TextSave,
): Promise<string | undefined> {
  if (job.field === "body") {
    const cards = (await invoke("list_cards", {
      projectId: job.ownerId,
    })) as Card[];
    const card = cards.find((c) => c.id === job.id);
    return card && (card.body ?? "");
  }
  const full = (await invoke("get_design_full", {
    id: job.ownerId,
  })) as DesignFull;
  if (job.field === "overview")
    return full.design.id === job.id ? (full.design.overview ?? "") : undefined;
  const step = full.steps.find((s) => s.id === job.id);
  return step && (step[job.field] ?? "");
}

/** The write of the text over `base`, encoded now and sent when called. */
async function preparedWrite(
  { prepare }: SaveCommands,
  job: TextSave,
  base: string,
  text: string,
) {
  const value = storedValue(job.field, text);
  const [command, input] =
    job.field === "body"
      ? ["update_card", { ...job.card, body: value }]
      : job.field === "overview"
        ? ["update_design", { overview: value }]
        : ["update_design_step", { [job.field]: value }];
  const baseHashes = { ...job.cardBases, [job.field]: await textHash(base) };
  return prepare(command, { id: job.id, input, baseHashes });
}

// Writes tried before a text that keeps changing elsewhere is left to the user.
const WRITES = 3;

export async function runTextSave(
  commands: SaveCommands,
  job: TextSave,
): Promise<SaveOutcome> {
  let base = job.base;
  let text = job.text;
  try {
    for (let writes = 1; ; writes++) {
      const write = await preparedWrite(commands, job, base, text);
      try {
        const record = (await write()) as Record<string, unknown>;
        const asSent =
          text === job.text &&
          record[job.field] === storedValue(job.field, text);
        if (asSent) delete record[job.field];
        return { outcome: "saved", record, asSent };
      } catch (error) {
        const field = changedField(error);
        if (field === null) throw error;
        if (field !== job.field) return { outcome: "clash", field };
      }
      const theirs = await readStoredText(commands, job);
      if (theirs === undefined) return { outcome: "missing" };
      const merged =
        writes < WRITES ? mergeTexts(job.base, job.text, theirs) : null;
      if (merged === null) return { outcome: "changed", theirs };
      base = theirs;
      text = merged;
    }
  } catch (error) {
    return isGone(error)
      ? { outcome: "missing" }
      : { outcome: "failed", error };
  }
}

/** The stored record, with the text put back where the answer left it out. */
export function savedRecord<T>(
  job: TextSave,
  outcome: SaveOutcome & { outcome: "saved" },
): T {
  return (
    outcome.asSent
      ? { ...outcome.record, [job.field]: storedValue(job.field, job.text) }
      : outcome.record
  ) as T;
}

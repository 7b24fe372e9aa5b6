// The long texts the page and its worker both hold. Each side keeps, in the same order, every
// long text a read answered or a save stored, numbered by that job; a save then names the
// version it was loaded from and sends only its change, never two texts of megabytes.
import type { SaveOutcome, TextField } from "./textSave";

const FIELDS: TextField[] = ["body", "overview", "instructions", "pseudocode"];
// Shorter texts are sent whole: their copy costs less than the scan that finds a change.
export const LONG_TEXT = 65_536;
// A box keeps the text it was loaded with while a newer load arrives beside it.
const KEPT = 3;

interface Version {
  version: number;
  text: string;
}

export class TextVersions {
  private byKey = new Map<string, Version[]>();

  keep(field: TextField, id: string, text: string, version: number) {
    if (text.length < LONG_TEXT) return;
    const key = `${field}:${id}`;
    const kept = [{ version, text }, ...(this.byKey.get(key) ?? [])];
    this.byKey.set(key, kept.slice(0, KEPT));
  }

  /** Keeps each long text of a command's answer: any record with an id, at any depth. */
  keepAnswer(value: unknown, version: number) {
    if (Array.isArray(value)) {
      for (const item of value) this.keepAnswer(item, version);
      return;
    }
    if (value === null || typeof value !== "object") return;
    const record = value as Record<string, unknown>;
    for (const [name, inner] of Object.entries(record)) {
      if (typeof inner === "object") this.keepAnswer(inner, version);
      else if (
        typeof inner === "string" &&
        typeof record.id === "string" &&
        FIELDS.includes(name as TextField)
      )
        this.keep(name as TextField, record.id, inner, version);
    }
  }

  /** The version holding the text; the same string object is found without reading it. */
  find(field: TextField, id: string, text: string): number | undefined {
    return this.byKey
      .get(`${field}:${id}`)
      ?.find((kept) => kept.text.length === text.length && kept.text === text)
      ?.version;
  }

  get(field: TextField, id: string, version: number): string | undefined {
    return this.byKey
      .get(`${field}:${id}`)
      ?.find((kept) => kept.version === version)?.text;
  }
}

/** Keeps the text a save left stored: the one sent, the one stored instead, or the other one. */
export function keepOutcome(
  versions: TextVersions,
  job: { field: TextField; id: string },
  sent: string,
  outcome: SaveOutcome,
  version: number,
) {
  if (outcome.outcome === "saved") {
    const stored = outcome.asSent ? sent : outcome.record[job.field];
    versions.keep(job.field, job.id, (stored as string | null) ?? "", version);
  } else if (outcome.outcome === "changed")
    versions.keep(job.field, job.id, outcome.theirs, version);
}

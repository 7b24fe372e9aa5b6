// Reads and text saves of the planning views away from the page's thread: a text of megabytes
// sent or read back there would hold the page for seconds.
import { workerCommands } from "../api/bridge";
import {
  UNKNOWN_BASE,
  type SentSave,
  type WorkerJob,
  type WorkerSaveOutcome,
} from "./offThread";
import { applyChange } from "./textMerge";
import { runTextSave, type SaveCommands, type TextSave } from "./textSave";
import { keepOutcome, TextVersions } from "./textVersions";

const versions = new TextVersions();

/** The save with both its texts, or null when its base version is no longer kept. */
function received(sent: SentSave): TextSave | null {
  if (!("change" in sent)) return sent;
  const { baseVersion, change, ...rest } = sent;
  const base = versions.get(rest.field, rest.id, baseVersion);
  return base === undefined
    ? null
    : { ...rest, base, text: applyChange(base, change) };
}

self.onmessage = async (event: MessageEvent<WorkerJob>) => {
  const { seq, key, read, save } = event.data;
  const commands: SaveCommands = workerCommands(key);
  try {
    // Each answer's texts are kept just before it is posted: the page keeps them in that order.
    if (save) {
      const job = received(save);
      let value: WorkerSaveOutcome = { outcome: UNKNOWN_BASE };
      if (job) {
        value = await runTextSave(commands, job);
        keepOutcome(versions, job, job.text, value, seq);
      }
      self.postMessage({ seq, ok: true, value });
    } else {
      const value = await commands.invoke(read!.name, read!.args);
      versions.keepAnswer(value, seq);
      self.postMessage({ seq, ok: true, value });
    }
  } catch (error) {
    self.postMessage({ seq, ok: false, error });
  }
};

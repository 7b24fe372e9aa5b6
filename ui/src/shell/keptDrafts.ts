// The typed text a page held when it ended, kept in the page's own storage until the next start
// takes it back. A database of the browser, not its small key store: a draft can be megabytes.
// A page that ends at once (a tab of a browser) has no time for the database: what fits goes to
// the key store, which writes at once, and only the rest to the database. Each page keeps under
// a key of its own, so a tab ending with nothing to keep never drops what another tab kept.
import { readStored, removeStored, writeStored } from "../store";

const DATABASE = "wv_kept";
const STORE = "kept";
const OWN_KEY = `drafts:${crypto.randomUUID()}`;
const AT_ONCE_PREFIX = "wv_kept:";

export type Drafts = Record<string, unknown>;

// Opened once and held: a page that is going away has no time left to open it.
let opened: IDBDatabase | null = null;
let opening: Promise<IDBDatabase> | null = null;

function database(): Promise<IDBDatabase> {
  opening ??= new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => {
      opened = request.result;
      resolve(request.result);
    };
    request.onerror = () => reject(request.error ?? new Error("not opened"));
  }).catch((error: unknown) => {
    opening = null;
    throw error;
  });
  return opening;
}

/** Starts the write of the drafts, in place of any this page kept before; none keeps nothing. */
function putDrafts(db: IDBDatabase, drafts: Drafts): IDBTransaction {
  const done = db.transaction(STORE, "readwrite");
  const store = done.objectStore(STORE);
  if (Object.keys(drafts).length > 0) store.put(drafts, OWN_KEY);
  else store.delete(OWN_KEY);
  return done;
}

// Answered once the transaction is written, not when its request is.
const ended = (done: IDBTransaction) =>
  new Promise<void>((resolve, reject) => {
    done.oncomplete = () => resolve();
    done.onerror = () => reject(done.error ?? new Error("not written"));
    done.onabort = () => reject(done.error ?? new Error("not written"));
  });

/** Keeps the drafts whole; the promise settles once they are written. */
export const keepDrafts = async (drafts: Drafts) =>
  ended(putDrafts(await database(), drafts));

/** Keeps the drafts at once, for a page that ends now; none keeps nothing. */
export function keepDraftsAtOnce(drafts: Drafts): void {
  const key = AT_ONCE_PREFIX + OWN_KEY;
  const some = Object.keys(drafts).length > 0;
  if (some && writeStored(key, JSON.stringify(drafts))) return;
  removeStored(key);
  // Too large for the key store: the database's write is started and committed now, and ends
  // without the page if the browser lets it.
  if (!opened) return;
  try {
    putDrafts(opened, drafts).commit();
  } catch (error) {
    console.error(error);
  }
}

/** What pages that ended at once left in the key store, and no longer there. */
function takeKeptAtOnce(): Drafts {
  const taken: Drafts = {};
  let keys: string[] = [];
  try {
    keys = Object.keys(localStorage);
  } catch {
    // No key store: nothing was kept there.
  }
  for (const key of keys) {
    if (!key.startsWith(AT_ONCE_PREFIX) || key === AT_ONCE_PREFIX + OWN_KEY)
      continue;
    try {
      Object.assign(taken, JSON.parse(readStored(key) ?? "{}"));
    } catch (error) {
      console.error(error);
    }
    removeStored(key);
  }
  return taken;
}

/**
 * Takes back what earlier pages kept (none when there are none), and keeps it no longer. Opens
 * the storage, so a page that ends later can keep its own drafts at once.
 */
export async function takeKeptDrafts(): Promise<Drafts> {
  const db = await database();
  const done = db.transaction(STORE, "readwrite");
  const store = done.objectStore(STORE);
  const taken: Drafts = {};
  const cursor = store.openCursor();
  cursor.onsuccess = () => {
    const at = cursor.result;
    if (!at) return;
    const kept: unknown = at.value;
    if (at.key !== OWN_KEY) {
      if (kept !== null && typeof kept === "object") Object.assign(taken, kept);
      at.delete();
    }
    at.continue();
  };
  await ended(done);
  return { ...taken, ...takeKeptAtOnce() };
}

// The typed text the window held when it closed, kept in the page's own storage until the next
// start takes it back. A database of the browser, not its small key store: a draft can be
// megabytes.

const DATABASE = "wv_kept";
const STORE = "kept";
const KEY = "drafts";

export type Drafts = Record<string, unknown>;

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("not opened"));
  });
}

async function inStore<T>(
  mode: IDBTransactionMode,
  work: (store: IDBObjectStore) => IDBRequest<T> | IDBRequest<undefined>,
): Promise<T | undefined> {
  const db = await openDatabase();
  try {
    return await new Promise<T | undefined>((resolve, reject) => {
      const done = db.transaction(STORE, mode);
      const request = work(done.objectStore(STORE));
      // Answered once the transaction is written, not when its request is.
      done.oncomplete = () => resolve(request.result as T | undefined);
      done.onerror = () => reject(done.error ?? new Error("not written"));
      done.onabort = () => reject(done.error ?? new Error("not written"));
    });
  } finally {
    db.close();
  }
}

/** Keeps the drafts whole in place of any kept before; none keeps nothing. */
export const keepDrafts = (drafts: Drafts) =>
  inStore("readwrite", (store) =>
    Object.keys(drafts).length > 0 ? store.put(drafts, KEY) : store.delete(KEY),
  ).then(() => undefined);

/** Takes the kept drafts back (none when there are none), and keeps them no longer. */
export async function takeKeptDrafts(): Promise<Drafts> {
  const kept = await inStore<unknown>("readonly", (store) => store.get(KEY));
  return kept !== null && typeof kept === "object" ? (kept as Drafts) : {};
}

/** Forgets the drafts taken back, once the store holds them. */
export const forgetKeptDrafts = () =>
  inStore("readwrite", (store) => store.delete(KEY)).then(() => undefined);

import { useAppStore } from "../store";

/**
 * The listed record a draft is of, kept in the draft itself. A record deleted, here or
 * elsewhere, takes its drafts with it: kept, they would be unsaved text that nothing shows.
 */
export interface DraftOwner {
  list: "cards" | "designs";
  projectId: string;
  id: string;
}

/** The owner a draft names, or null for a draft of no listed record. */
export function ownerOfDraft(draft: unknown): DraftOwner | null {
  if (typeof draft !== "object" || draft === null || !("owner" in draft))
    return null;
  return draft.owner as DraftOwner;
}

function dropDrafts(gone: (owner: DraftOwner) => boolean) {
  const { drafts, setDraft } = useAppStore.getState();
  for (const [key, draft] of Object.entries(drafts)) {
    const owner = ownerOfDraft(draft);
    if (owner && gone(owner)) setDraft(key, undefined);
  }
}

/**
 * Drops the drafts of the project's records of the list that a load of that list no longer
 * holds; a draft of another project's record is never touched.
 */
export function dropDraftsOfDeleted(
  list: DraftOwner["list"],
  projectId: string,
  listed: readonly { id: string }[],
) {
  const ids = new Set(listed.map((record) => record.id));
  dropDrafts(
    (owner) =>
      owner.list === list &&
      owner.projectId === projectId &&
      !ids.has(owner.id),
  );
}

/** Drops the drafts of a record deleted here. */
export function dropDraftsOf(list: DraftOwner["list"], id: string) {
  dropDrafts((owner) => owner.list === list && owner.id === id);
}

// What the workspace hands to the views that other parts of the page put into its slots.

/** A section view: the find box's query while it is open, else null. */
export interface SectionSlotProps {
  query: string | null;
}

/** A Blueprint tab view: the active Blueprint and the find box's query. */
export interface BlueprintSlotProps {
  blueprintId: string;
  blueprintName: string;
  query: string | null;
}

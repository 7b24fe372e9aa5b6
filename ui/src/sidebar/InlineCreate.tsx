import { useTextDraft } from "../shared/unsavedText";
import { useActionError } from "./sidebarUi";

/**
 * A one-line input with a "Create" button; Enter creates, Escape hides it and empties it. A
 * failed creation keeps the text and shows why under the input.
 */
export function InlineCreate({
  draftKey,
  placeholder,
  onCreate,
  onHide,
}: {
  /** Where the typed text is kept, so the box shows it again after its view ended. */
  draftKey: string;
  placeholder: string;
  /** Resolves true when created, false when nothing was sent; rejects with the failure. */
  onCreate: (text: string) => Promise<boolean>;
  onHide: () => void;
}) {
  const [text, setText] = useTextDraft(draftKey);
  const { error, run, clearError } = useActionError();
  const create = () =>
    run(
      () => onCreate(text),
      () => setText(""),
      text.trim(),
    );
  return (
    <div className="px-2 py-1.5">
      <div className="flex gap-1.5">
        <input
          autoFocus
          aria-label={placeholder}
          placeholder={placeholder}
          value={text}
          onChange={(e) => {
            setText(e.target.value);
            clearError();
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter") create();
            if (e.key === "Escape") {
              setText("");
              onHide();
            }
          }}
          className="min-w-0 flex-1 rounded-md border border-border2 bg-bg3 px-2 py-1 tx-base text-fg outline-none focus:border-accent"
        />
        <button
          type="button"
          onClick={create}
          className="rounded-md border border-border2 bg-bg3 px-2.5 py-1 tx-sm text-fg hover:bg-bg4"
        >
          Create
        </button>
      </div>
      {error !== null && (
        <p role="alert" className="pt-1 tx-xs break-words text-red">
          {error}
        </p>
      )}
    </div>
  );
}

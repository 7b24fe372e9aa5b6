import { useEffect, useRef, useState } from "react";
import { KindButtons, LinkSelects } from "./CardFields";
import type { CardForm } from "./cardStyles";
import { failureText } from "../shared/failure";
import { useUnsavedField } from "../shared/unsavedText";
import {
  BUTTON,
  ErrorLine,
  INPUT,
  Modal,
  ModalHeader,
  PRIMARY_BUTTON,
} from "./Modal";

/**
 * The "New Card" modal of the board and of the page-wide dialog. One create at a time: a second
 * Enter or click while one runs does nothing, so a card is never made twice. A failed create
 * stays open with its form and the reason on its own line.
 */
export function NewCardForm({
  initial,
  onCreate,
  onClose,
}: {
  initial: CardForm;
  onCreate: (form: CardForm) => Promise<void>;
  onClose: () => void;
}) {
  const [form, setForm] = useState(initial);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  const canCreate = form.title.trim() !== "" && !saving;
  const holdsText = () =>
    form.title !== initial.title || form.body !== initial.body;
  useUnsavedField({
    holdsText,
    kept: () => ({
      what: "New Card",
      text: [form.title, form.body].filter((t) => t !== "").join("\n\n"),
    }),
  });

  const create = async () => {
    if (running.current || form.title.trim() === "") return;
    running.current = true;
    setSaving(true);
    setError(null);
    try {
      await onCreate(form);
    } catch (err) {
      console.error(err);
      setError(failureText(err, { action: "Could not create card" }));
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  // Escape ends it as Cancel does, wherever the focus is; typed text keeps it open, as a click
  // beside it does, so a stray key does not drop the text.
  const escape = useRef(() => {});
  escape.current = () => {
    if (!holdsText()) onClose();
  };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && !e.defaultPrevented) escape.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  return (
    <Modal label="New Card" width={480} onClose={onClose}>
      <ModalHeader title="New Card" onClose={onClose} />
      <div className="flex flex-col gap-3">
        <KindButtons
          value={form.kind}
          onChange={(kind) => setForm({ ...form, kind })}
        />
        <input
          autoFocus
          aria-label="Title"
          placeholder="Title…"
          dir="auto"
          value={form.title}
          onChange={(e) => setForm({ ...form, title: e.target.value })}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey) {
              e.preventDefault();
              void create();
            }
          }}
          className={INPUT}
        />
        <textarea
          aria-label="Description"
          rows={3}
          placeholder="Description (optional)…"
          dir="auto"
          value={form.body}
          onChange={(e) => setForm({ ...form, body: e.target.value })}
          className={`${INPUT} resize-none`}
        />
        <LinkSelects
          form={form}
          onChange={(link) => setForm({ ...form, ...link })}
        />
        {error && <ErrorLine text={error} />}
        <div className="flex justify-end gap-2">
          <button type="button" onClick={onClose} className={BUTTON}>
            Cancel
          </button>
          <button
            type="button"
            disabled={!canCreate}
            onClick={() => void create()}
            className={PRIMARY_BUTTON}
          >
            {saving ? "Saving…" : "Create"}
          </button>
        </div>
      </div>
    </Modal>
  );
}

/** The create input of a form: trimmed title, optional texts only when not empty. */
export function createInputOf(projectId: string, form: CardForm) {
  return {
    project_id: projectId,
    kind: form.kind,
    title: form.title.trim(),
    ...(form.body !== "" && { body: form.body }),
    ...(form.blueprint_id !== "" && { blueprint_id: form.blueprint_id }),
    ...(form.function_id !== "" && { function_id: form.function_id }),
  };
}

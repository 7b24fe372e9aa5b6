import { useEffect, useRef, useState } from "react";
import { createCard } from "../api";
import { useToast } from "../shell/ToastProvider";
import { useAppStore } from "../store";
import { EMPTY_CARD_FORM, type CardForm } from "./cardStyles";
import { createInputOf, NewCardForm } from "./NewCardForm";

/** The page-wide "New Card" dialog, opened by a prefilled request ("Add note…"). */
export function NewCardDialog() {
  const tick = useAppStore((s) => s.newCardTick);
  const prefill = useAppStore((s) => s.newCardPrefill);
  const bumpCardRefresh = useAppStore((s) => s.bumpCardRefresh);
  const toast = useToast();
  const seen = useRef(tick);
  const [opening, setOpening] = useState<{
    tick: number;
    form: CardForm;
  } | null>(null);

  useEffect(() => {
    if (tick === 0 || tick === seen.current || !prefill) return;
    seen.current = tick;
    setOpening({
      tick,
      form: {
        ...EMPTY_CARD_FORM,
        blueprint_id: prefill.blueprintId ?? "",
        function_id: prefill.functionId ?? "",
      },
    });
  }, [tick, prefill]);

  if (!opening) return null;
  const close = () => setOpening(null);

  const create = async (form: CardForm) => {
    const projectId = useAppStore.getState().activeProjectId;
    if (!projectId) return;
    await createCard({ ...createInputOf(projectId, form), created_by: "user" });
    toast.show("Card created");
    bumpCardRefresh();
    close();
  };

  return (
    <NewCardForm
      key={opening.tick}
      initial={opening.form}
      onCreate={create}
      onClose={close}
    />
  );
}

import { useCallback, useEffect, useRef, useState } from "react";
import { createDesign, createDesignStep } from "../api";
import { useAppStore } from "../store";
import type { Blueprint, BpFunction } from "../types/catalog";
import { useDesignRowActions } from "./designActions";
import { DesignEditor } from "./DesignEditor";
import { EditBox } from "./EditBox";
import { failureText } from "../shared/failure";
import { GDD_SECTIONS } from "./gdd";
import { BUTTON, ErrorLine, INPUT, PRIMARY_BUTTON } from "./Modal";
import { designLists } from "./sharedLists";
import { textPreview } from "./textPreview";
import {
  useDesignsLoad,
  useDesignsLoaded,
  useProjectDesigns,
} from "./useDesigns";
import { LoadNote, NoProject } from "../shared/LoadNote";
import { readOpenDesign, writeOpenDesign } from "./planningStorage";
import { DocumentIcon, PlusIcon, TrashIcon } from "./planningIcons";
import { percent } from "./stepTree";
import { Isolated } from "../shared/Isolated";

export function DesignsSection({ searchQuery }: { searchQuery?: string }) {
  const projectId = useAppStore((s) => s.activeProjectId);
  const blueprints = useAppStore((s) => s.blueprints);
  const functions = useAppStore((s) => s.functions);
  if (!projectId)
    return (
      <div className="flex h-full items-center justify-center">
        <NoProject text="Select a project first" className="tx-md" />
      </div>
    );
  // A view per project: a new project's view starts from that project's remembered design.
  return (
    <DesignsView
      key={projectId}
      projectId={projectId}
      blueprints={blueprints}
      functions={functions}
      searchQuery={searchQuery}
    />
  );
}

type Template = "blank" | "gdd";
interface NewDesignDraft {
  title: string;
  template: Template;
}
const NEW_DESIGN_DRAFT = "new-design";

export function DesignsView({
  projectId,
  blueprints,
  functions,
  searchQuery,
}: {
  projectId: string;
  blueprints: Blueprint[];
  functions: BpFunction[];
  searchQuery?: string;
}) {
  const activeDesignId = useAppStore((s) => s.activeDesignId);
  const designs = useProjectDesigns(projectId);
  const loaded = useDesignsLoaded(projectId);
  const listLoad = useDesignsLoad(projectId);
  const [openId, setOpenIdState] = useState(() => readOpenDesign(projectId));
  // A half-typed new design is kept in the store while its form is open, so it survives the
  // view (another section, another project) and shows again here.
  const [kept] = useState(
    () =>
      useAppStore.getState().drafts[NEW_DESIGN_DRAFT] as
        NewDesignDraft | undefined,
  );
  const [formOpen, setFormOpen] = useState(kept !== undefined);
  const [newTitle, setNewTitle] = useState(kept?.title ?? "");
  const [template, setTemplate] = useState<Template>(kept?.template ?? "blank");
  useEffect(() => {
    const draft: NewDesignDraft | undefined =
      formOpen && newTitle !== "" ? { title: newTitle, template } : undefined;
    useAppStore.getState().setDraft(NEW_DESIGN_DRAFT, draft);
  }, [formOpen, newTitle, template]);
  const [createError, setCreateError] = useState<string | null>(null);
  const alive = useRef(true);

  const setOpen = useCallback(
    (id: string | null) => {
      setOpenIdState(id);
      useAppStore.getState().setOpenDesignId(id);
      writeOpenDesign(projectId, id);
    },
    [projectId],
  );

  const load = useCallback(() => designLists.load(projectId), [projectId]);

  useEffect(() => {
    alive.current = true;
    useAppStore.getState().setOpenDesignId(readOpenDesign(projectId));
    return () => {
      alive.current = false;
    };
  }, [projectId]);

  // A design deleted anywhere in the page, or a remembered one that is gone, closes the editor.
  const openGone =
    openId !== null && loaded && !designs.some((d) => d.id === openId);
  useEffect(() => {
    if (openGone) setOpen(null);
  }, [openGone, setOpen]);

  useEffect(() => {
    if (activeDesignId === null) return;
    setOpen(activeDesignId);
    useAppStore.getState().setActiveDesign(null);
  }, [activeDesignId, setOpen]);

  const { renameId, setDeleteId, openMenu, rename, overlays, setRenameId } =
    useDesignRowActions(designs, { maxWidth: 220 });

  const create = async () => {
    const title = newTitle.trim();
    if (title === "") return;
    setCreateError(null);
    try {
      const design = await createDesign({ project_id: projectId, title });
      designLists.changed(projectId);
      useAppStore.getState().putDesign(design);
      if (template === "gdd") {
        for (const section of GDD_SECTIONS)
          await createDesignStep({ design_id: design.id, ...section });
      }
      await finishCreate(design.id);
    } catch (err) {
      console.error(err);
      if (alive.current)
        setCreateError(
          failureText(err, { action: "Could not create the design" }),
        );
    }
  };

  const finishCreate = async (id: string) => {
    setFormOpen(false);
    setNewTitle("");
    setTemplate("blank");
    await load();
    if (alive.current) setOpen(id);
  };

  const chooseGdd = () => {
    setTemplate("gdd");
    if (newTitle.trim() === "") setNewTitle("Game Design Document");
  };

  if (openId)
    return (
      <DesignEditor
        designId={openId}
        blueprints={blueprints}
        functions={functions}
        searchQuery={searchQuery}
        onBack={() => {
          setOpen(null);
          void load();
        }}
      />
    );

  const query = (searchQuery ?? "").toLowerCase();
  const listed = query
    ? designs.filter((d) => d.title.toLowerCase().includes(query))
    : designs;

  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex h-10 shrink-0 items-center justify-between border-b border-border px-4">
        <h2 className="tx-md font-semibold text-fg">Designs</h2>
        <button
          type="button"
          onClick={() => {
            setFormOpen(true);
            setNewTitle("");
          }}
          className="flex items-center gap-1.5 rounded-md bg-accent px-2.5 py-1 tx-sm font-medium text-bg hover:opacity-90"
        >
          <PlusIcon size={13} />
          New Design
        </button>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-4">
        {formOpen && (
          <div className="mb-4 flex flex-col gap-2 rounded-lg border border-border2 bg-bg2 p-3">
            <div className="flex gap-2">
              <input
                autoFocus
                aria-label="Design title"
                placeholder="Design title…"
                value={newTitle}
                onChange={(e) => setNewTitle(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === "Enter") void create();
                  if (e.key === "Escape") {
                    setFormOpen(false);
                    setTemplate("blank");
                  }
                }}
                className={INPUT}
              />
              <button
                type="button"
                onClick={() => void create()}
                className={PRIMARY_BUTTON}
              >
                Create
              </button>
              <button
                type="button"
                onClick={() => {
                  setFormOpen(false);
                  setTemplate("blank");
                }}
                className={BUTTON}
              >
                Cancel
              </button>
            </div>
            <div className="flex items-center gap-2 tx-sm text-fg2">
              <span>Template:</span>
              {(
                [
                  ["blank", "Blank", () => setTemplate("blank")],
                  ["gdd", "🎮 Game Design Document", chooseGdd],
                ] as const
              ).map(([value, label, choose]) => (
                <button
                  key={value}
                  type="button"
                  aria-pressed={template === value}
                  onClick={choose}
                  className={`rounded-md border px-2 py-1 ${
                    template === value
                      ? "border-accent bg-accent/10 text-accent"
                      : "border-border2 text-fg2 hover:text-fg"
                  }`}
                >
                  {label}
                </button>
              ))}
            </div>
            {createError && <ErrorLine text={createError} />}
            {template === "gdd" && (
              <p className="tx-sm text-fg3">
                Pre-fills <strong className="text-fg2">8 sections</strong>: Core
                Concept, Core Loop, Mechanics &amp; Systems, World &amp; Level
                Design, Art Style, Audio, UI/UX, and Scope — each with a prompt
                to guide you.
              </p>
            )}
          </div>
        )}
        <LoadNote load={listLoad} what="The designs" className="pb-3 tx-base" />
        {loaded && designs.length === 0 && !formOpen && (
          <div className="flex flex-col items-center gap-2 pt-16 text-center text-fg3">
            <DocumentIcon />
            <p className="tx-md">No designs yet.</p>
            <p className="tx-base">Create one to plan your implementation.</p>
          </div>
        )}
        <ul aria-label="Designs" className="flex flex-col gap-2">
          {listed.map((design) => (
            <li
              key={design.id}
              data-context-menu=""
              onClick={() => {
                if (renameId !== design.id) setOpen(design.id);
              }}
              onContextMenu={(e) => openMenu(e, design)}
              className="group flex cursor-pointer items-start gap-3 rounded-lg border border-border bg-bg2 p-3 hover:border-border2"
            >
              <span className="mt-1.5 h-2 w-2 shrink-0 rounded-full bg-accent" />
              <div className="flex min-w-0 flex-1 flex-col gap-1.5">
                {renameId === design.id ? (
                  <EditBox
                    initial={design.title}
                    label="Rename design"
                    className={INPUT}
                    onCommit={(text) => rename(design, text)}
                    onCancel={() => setRenameId(null)}
                  />
                ) : (
                  <Isolated
                    text={design.title}
                    cut
                    className="tx-md font-medium text-fg"
                  />
                )}
                {design.overview && (
                  <p className="line-clamp-2 tx-base break-words text-fg2">
                    <Isolated text={textPreview(design.overview, 2)} />
                  </p>
                )}
                {design.step_count > 0 && (
                  <div className="flex items-center gap-2">
                    <div className="h-1.5 w-48 overflow-hidden rounded-full bg-bg4">
                      <div
                        className="h-full rounded-full bg-accent"
                        style={{
                          width: `${percent(design.completed_count, design.step_count)}%`,
                        }}
                      />
                    </div>
                    <span className="tx-xs text-fg3">
                      {design.completed_count}/{design.step_count}
                    </span>
                  </div>
                )}
              </div>
              <button
                type="button"
                aria-label="Delete design"
                onClick={(e) => {
                  e.stopPropagation();
                  setDeleteId(design.id);
                }}
                className="rounded p-1 text-fg3 opacity-0 group-hover:opacity-100 hover:text-red"
              >
                <TrashIcon />
              </button>
            </li>
          ))}
        </ul>
      </div>
      {overlays}
    </div>
  );
}

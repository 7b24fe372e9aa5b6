import { useEffect, useMemo, useState, type ReactNode } from "react";
import { listCards, listCppClasses, listDesigns } from "../api";
import { loadFunctionHome } from "../sidebar/catalogFlows";
import {
  forgetRecentFunctions,
  loadRecentFunctions,
  selectAnswering,
  useAppStore,
  type ListLoad,
  type RailSection,
  type RecentFunction,
} from "../store";
import { useLoad } from "../shared/useLoad";
import type { Card } from "../types/planning";
import {
  BlueprintIcon,
  CardsIcon,
  ClockIcon,
  CppIcon,
  DesignIcon,
  FunctionIcon,
} from "../shared/icons";
import {
  MCP_CARDS,
  PROMPT_GROUPS,
  SHORTCUT_ROWS,
  TIPS,
  bothLoads,
  homeCounts,
  promptText,
  tileSubtitles,
  tileText,
} from "./homeContent";
import {
  listRecentHomes,
  recentRows,
  type ListedFunctions,
  type RecentRow,
} from "./recentActivity";
import { formatRelativeTime } from "./relativeTime";
import { useToast } from "./ToastProvider";

const NOTHING_LISTED: ListedFunctions = { functions: [], listed: new Set() };
import { Isolated } from "../shared/Isolated";

const COPIED_MS = 1800;

function Section({
  title,
  aside,
  children,
}: {
  title: string;
  aside?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section aria-label={title} className="mb-8">
      <div className="mb-3 flex items-baseline justify-between">
        <h2 className="tx-xs font-semibold tracking-wider text-fg3 uppercase">
          {title}
        </h2>
        {aside}
      </div>
      {children}
    </section>
  );
}

interface Tile {
  label: string;
  load: ListLoad;
  value: number;
  action: string;
  section: RailSection;
  icon: ReactNode;
}

/** A list that Home counts, with where its load stands. */
interface Counted<T> {
  load: ListLoad;
  list: T[];
}

/** Counted only once its answer is in: a list of another project, or none, counts nothing. */
function useCounted<T>(
  projectId: string | null,
  fetch: (projectId: string) => Promise<T[]>,
): Counted<T> {
  const { load, value } = useLoad(projectId, fetch);
  return { load, list: load.state === "loaded" ? (value ?? []) : [] };
}

/**
 * The project's lists that Home only counts, loaded as every view loads, and the recent
 * functions, read again when the project changes and when the program answers again.
 */
function useProjectLists(projectId: string | null, reachable: boolean) {
  const cards = useCounted<Pick<Card, "kind" | "status">>(projectId, listCards);
  const classes = useCounted<unknown>(projectId, listCppClasses);
  const designs = useCounted<unknown>(projectId, listDesigns);
  const [recent, setRecent] = useState<RecentFunction[]>([]);
  const [found, setFound] = useState<ListedFunctions>(NOTHING_LISTED);

  useEffect(() => {
    if (!projectId) return;
    let live = true;
    const entries = loadRecentFunctions(projectId);
    setRecent(entries);
    setFound(NOTHING_LISTED);
    listRecentHomes(entries).then((listed) => {
      if (live) setFound(listed);
    });
    return () => {
      live = false;
    };
  }, [projectId, reachable]);

  return { cards, classes, designs, recent, setRecent, found };
}

export function HomeView() {
  const projectId = useAppStore((s) => s.activeProjectId);
  const blueprints = useAppStore((s) => s.blueprints);
  const functions = useAppStore((s) => s.functions);
  const activeBlueprint = useAppStore(
    (s) => s.blueprints.find((b) => b.id === s.activeBlueprintId) ?? null,
  );
  const setSection = useAppStore((s) => s.setActiveRailSection);
  const projectsLoad = useAppStore((s) => s.projectsLoad);
  const blueprintsLoad = useAppStore((s) => s.blueprintsLoad);
  const functionsLoad = useAppStore((s) => s.functionsLoad);
  const unreachable = useAppStore((s) => s.unreachable);
  const answering = useAppStore(selectAnswering);
  const { cards, classes, designs, recent, setRecent, found } = useProjectLists(
    projectId,
    answering,
  );
  const toast = useToast();
  const { rows: recentList, gone } = useMemo(
    () => recentRows(recent, found, functions, blueprints),
    [recent, found, functions, blueprints],
  );

  // Functions deleted elsewhere leave the stored list too.
  useEffect(() => {
    if (projectId && gone.length > 0)
      forgetRecentFunctions(projectId, (e) =>
        gone.some((g) => g.fnId === e.fnId),
      );
  }, [projectId, gone]);
  const [copied, setCopied] = useState<string | null>(null);

  useEffect(() => {
    if (copied === null) return;
    const timer = setTimeout(() => setCopied(null), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const counts = homeCounts(
    blueprints.length,
    functions.length,
    cards.list,
    classes.list.length,
    designs.list.length,
  );
  const subtitles = tileSubtitles(counts);
  const tiles: Tile[] = [
    {
      label: "Blueprints",
      load: blueprintsLoad,
      value: counts.blueprints,
      action: "Browse",
      section: "blueprints",
      icon: <BlueprintIcon />,
    },
    {
      label: "Functions",
      load: bothLoads(blueprintsLoad, functionsLoad),
      value: counts.functions,
      action: "Browse",
      section: "blueprints",
      icon: <FunctionIcon />,
    },
    {
      label: "Open Cards",
      load: cards.load,
      value: counts.openCards,
      action: "View cards",
      section: "cards",
      icon: <CardsIcon />,
    },
    {
      label: "Done Cards",
      load: cards.load,
      value: counts.doneCards,
      action: "View cards",
      section: "cards",
      icon: <CardsIcon />,
    },
    {
      label: "C++ Classes",
      load: classes.load,
      value: counts.classes,
      action: "Browse",
      section: "cpp",
      icon: <CppIcon />,
    },
    {
      label: "Designs",
      load: designs.load,
      value: counts.designs,
      action: "Browse",
      section: "designs",
      icon: <DesignIcon />,
    },
  ];

  // Counts read before the program stopped may be out of date: none is shown as if it held.
  const loadOf = (tile: Tile): ListLoad =>
    unreachable === null ? tile.load : { state: "failed", why: unreachable };
  const unread = [
    ...new Set(
      tiles.flatMap((tile) => {
        const load = loadOf(tile);
        return load.state === "failed" ? [load.why] : [];
      }),
    ),
  ];
  const projectHint =
    projectsLoad.state === "loading"
      ? { text: "Loading projects…", tone: "text-fg2" }
      : projectsLoad.state === "failed"
        ? {
            text: `The projects cannot be read: ${projectsLoad.why}`,
            tone: "text-red",
          }
        : {
            text: "No project open — select one from the Projects panel on the left",
            tone: "text-orange",
          };

  // The function is looked up once more: it may have gone since the list was shown.
  const openRecent = ({ fn }: RecentRow) => {
    loadFunctionHome(fn.blueprint_id, fn.id).then(
      (exists) => {
        const s = useAppStore.getState();
        if (!exists) {
          if (s.activeProjectId)
            forgetRecentFunctions(s.activeProjectId, (e) => e.fnId === fn.id);
          setRecent((list) => list.filter((e) => e.fnId !== fn.id));
          toast.show("Function not found", "error");
          return;
        }
        s.setActiveBlueprint(fn.blueprint_id);
        s.setActiveFunction(fn.id);
        s.setActiveRailSection("blueprints");
      },
      (error: unknown) => {
        console.error(error);
        toast.show(String(error), "error");
      },
    );
  };

  const copyPrompt = (key: string, text: string) => {
    navigator.clipboard?.writeText(text).catch(() => {});
    setCopied(key);
  };

  return (
    <div className="h-full overflow-y-auto">
      <div className="mx-auto max-w-[860px] px-6 py-8">
        <h1 className="text-[22px] font-bold text-fg">Wirevane</h1>
        <p
          className={`mb-8 tx-md ${projectId ? "text-fg2" : projectHint.tone}`}
        >
          {projectId
            ? "Project overview — quick stats and shortcuts"
            : projectHint.text}
        </p>

        {projectId && (
          <Section title="Project Stats">
            {unread.length > 0 && (
              <div role="alert" className="mb-3 space-y-1 tx-base text-red">
                {unread.map((why) => (
                  <p key={why}>The counts cannot be read: {why}</p>
                ))}
                {unreachable !== null && (
                  <p>Start Wirevane again, then open the address it prints.</p>
                )}
              </div>
            )}
            <div className="grid grid-cols-2 gap-3 md:grid-cols-3">
              {tiles.map((tile, i) => {
                const shown = tileText(loadOf(tile), tile.value, subtitles[i]);
                return (
                  <button
                    key={tile.label}
                    type="button"
                    aria-label={tile.label}
                    onClick={() => setSection(tile.section)}
                    className="rounded-lg border border-border bg-bg2 p-4 text-left hover:border-border2 hover:bg-bg3"
                  >
                    <div className="mb-2 flex items-center justify-between text-fg3">
                      {tile.icon}
                      <span className="tx-xs text-accent">{tile.action} →</span>
                    </div>
                    <div className="text-[28px] leading-tight font-bold text-fg">
                      {shown.value}
                    </div>
                    <div className="tx-base font-medium text-fg">
                      {tile.label}
                    </div>
                    <div className="tx-sm text-fg3">{shown.subtitle}</div>
                  </button>
                );
              })}
            </div>
          </Section>
        )}

        {projectId && recentList.length > 0 && (
          <Section title="Recent Activity">
            <ul className="divide-y divide-border rounded-lg border border-border bg-bg2">
              {recentList.map((row) => (
                <li key={row.entry.fnId}>
                  <button
                    type="button"
                    onClick={() => openRecent(row)}
                    className="flex w-full items-center gap-2 px-3 py-2 text-left tx-base hover:bg-bg3"
                  >
                    <span className="text-fg3">
                      <ClockIcon />
                    </span>
                    <Isolated
                      text={row.fn.name}
                      cut
                      className="shrink-0 basis-auto font-medium text-fg"
                    />
                    <span className="flex min-w-0 gap-1 text-fg3">
                      in <Isolated text={row.blueprintName} cut />
                    </span>
                    <span className="ml-auto shrink-0 tx-sm whitespace-nowrap text-fg3">
                      {formatRelativeTime(row.entry.ts)}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </Section>
        )}

        <Section title="Keyboard Shortcuts">
          <div className="grid grid-cols-2 gap-x-8 gap-y-1.5">
            {[SHORTCUT_ROWS.slice(0, 4), SHORTCUT_ROWS.slice(4)].map(
              (column, c) => (
                <dl key={c} className="space-y-1.5">
                  {column.map((row) => (
                    <div
                      key={row.keys}
                      className="flex items-center justify-between tx-base"
                    >
                      <dt className="text-fg2">{row.description}</dt>
                      <dd>
                        <kbd className="rounded border border-border2 bg-bg3 px-1.5 py-0.5 font-mono tx-xs text-fg">
                          {row.keys}
                        </kbd>
                      </dd>
                    </div>
                  ))}
                </dl>
              ),
            )}
          </div>
        </Section>

        <Section title="Tips & Features">
          <div className="grid gap-2 md:grid-cols-2">
            {TIPS.map((tip) => (
              <div
                key={tip.text}
                className="flex gap-3 rounded-lg border border-border bg-bg2 p-3 tx-base text-fg2"
              >
                <span className="text-accent">{tip.icon}</span>
                <span>{tip.text}</span>
              </div>
            ))}
          </div>
        </Section>

        <Section title="What you can do with MCP">
          <div className="grid gap-2 md:grid-cols-2">
            {MCP_CARDS.map((card) => (
              <div
                key={card.title}
                className="rounded-lg border border-border bg-bg2 p-3"
              >
                <div className="mb-1 flex items-center gap-2 tx-md font-semibold text-fg">
                  <span>{card.icon}</span>
                  {card.title}
                </div>
                <p className="tx-sm text-fg2">{card.description}</p>
              </div>
            ))}
          </div>
        </Section>

        <Section
          title="Ask AI"
          aside={
            activeBlueprint && (
              <span className="tx-sm text-fg3">
                active:{" "}
                <Isolated text={activeBlueprint.name} className="text-accent" />
              </span>
            )
          }
        >
          <p className="mb-3 tx-base text-fg2">
            Click any prompt to copy it — then paste it in your AI assistant
            with the Wirevane MCP connected.
          </p>
          {PROMPT_GROUPS.map((group) => (
            <div key={group.label} className="mb-4">
              <h3 className="mb-1.5 tx-sm font-semibold text-fg">
                {group.label}
              </h3>
              <div className="space-y-1.5">
                {group.prompts.map((prompt, i) => {
                  const key = `${group.label}/${i}`;
                  const text = promptText(
                    prompt,
                    activeBlueprint?.name ?? null,
                  );
                  return (
                    <button
                      key={key}
                      type="button"
                      onClick={() => copyPrompt(key, text)}
                      className="flex w-full items-start gap-3 rounded-md border border-border bg-bg2 px-3 py-2 text-left tx-base text-fg2 hover:border-border2 hover:text-fg"
                    >
                      <span className="flex-1">{text}</span>
                      <span
                        className={`shrink-0 tx-xs ${copied === key ? "text-green" : "text-fg3"}`}
                      >
                        {copied === key ? "✓ copied" : "copy"}
                      </span>
                    </button>
                  );
                })}
              </div>
            </div>
          ))}
        </Section>
      </div>
    </div>
  );
}

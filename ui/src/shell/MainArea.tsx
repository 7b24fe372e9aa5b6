import { useAppStore } from "../store";
import { HomeView } from "./HomeView";
import { RAIL_SECTION_INFO } from "./sections";

/** The rail's section: Home, or a plain panel with the section's name until its view exists. */
export function MainArea() {
  const section = useAppStore((s) => s.activeRailSection);
  if (section === "home") return <HomeView />;
  const title =
    RAIL_SECTION_INFO.find((s) => s.id === section)?.title ?? section;
  return (
    <section aria-label={title} className="flex h-full flex-col">
      <header className="border-b border-border px-4 py-2 tx-md font-semibold text-fg">
        {title}
      </header>
      <div className="flex-1" />
    </section>
  );
}

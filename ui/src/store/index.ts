import { create } from "zustand";
import type { Project } from "../types/project";

interface AppState {
  projects: Project[];
  setProjects: (projects: Project[]) => void;
}

export const useAppStore = create<AppState>()((set) => ({
  projects: [],
  setProjects: (projects) => set({ projects }),
}));

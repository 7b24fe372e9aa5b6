import { invoke } from "./bridge";
import type { Project } from "../types/project";

export const listProjects = () => invoke<Project[]>("list_projects");

export const createProject = (name: string, directory: string) =>
  invoke<Project>("create_project", { input: { name, directory } });

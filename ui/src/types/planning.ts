export type CardKind = "bug" | "feature" | "note" | "design";
export type CardStatus = "open" | "in_progress" | "done";

export interface Card {
  id: string;
  project_id: string;
  kind: CardKind;
  status: CardStatus;
  title: string;
  body: string | null;
  blueprint_id: string | null;
  function_id: string | null;
  created_by: "user" | "ai";
  order_index: number;
  created_at: number;
  updated_at: number;
}

export interface CreateCardInput {
  project_id: string;
  kind: CardKind;
  title: string;
  body?: string | null;
  blueprint_id?: string | null;
  function_id?: string | null;
  created_by?: "user" | "ai";
}

export interface UpdateCardInput {
  kind?: CardKind;
  status?: CardStatus;
  title?: string;
  body?: string | null;
  blueprint_id?: string | null;
  function_id?: string | null;
}

export interface Design {
  id: string;
  project_id: string;
  title: string;
  overview: string | null;
  notes: string | null;
  created_at: number;
  updated_at: number;
  step_count: number;
  completed_count: number;
}

export interface CreateDesignInput {
  project_id: string;
  title: string;
  overview?: string | null;
  notes?: string | null;
}

export interface UpdateDesignInput {
  title?: string;
  overview?: string;
  notes?: string;
}

export interface DesignComponent {
  id: string;
  design_id: string;
  kind: string;
  name: string;
  type_info: string | null;
  default_val: string | null;
  description: string | null;
  blueprint_id: string | null;
  function_id: string | null;
  order_index: number;
}

export interface CreateComponentInput {
  design_id: string;
  kind: string;
  name: string;
  type_info?: string | null;
  default_val?: string | null;
  description?: string | null;
  blueprint_id?: string | null;
  function_id?: string | null;
}

export interface UpdateComponentInput {
  name?: string;
  type_info?: string;
  default_val?: string;
  description?: string;
  blueprint_id?: string;
  function_id?: string;
}

export interface DesignStep {
  id: string;
  design_id: string;
  parent_id: string | null;
  title: string;
  pseudocode: string | null;
  instructions: string | null;
  blueprint_id: string | null;
  function_id: string | null;
  completed: boolean;
  order_index: number;
}

export interface CreateStepInput {
  design_id: string;
  parent_id?: string | null;
  title: string;
  pseudocode?: string | null;
  instructions?: string | null;
  blueprint_id?: string | null;
  function_id?: string | null;
}

export interface UpdateStepInput {
  title?: string;
  pseudocode?: string;
  instructions?: string;
  blueprint_id?: string | null;
  function_id?: string | null;
  completed?: boolean;
}

export interface DesignFull {
  design: Design;
  components: DesignComponent[];
  steps: DesignStep[];
}

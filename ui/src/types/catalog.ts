export interface Blueprint {
  id: string;
  project_id: string;
  name: string;
  bp_class: string | null;
  ue_path: string | null;
  archived: boolean;
  completed: boolean;
  group_id: string | null;
  notes: string | null;
  asset_type: string | null;
  function_count: number;
  created_at: number;
  updated_at: number;
}

export interface BpGroup {
  id: string;
  project_id: string;
  name: string;
  prefix_rule: string | null;
  color: string | null;
  order_index: number;
  created_at: number;
}

export interface BpFunction {
  id: string;
  blueprint_id: string;
  name: string;
  is_event: boolean;
  archived: boolean;
  completed: boolean;
  notes: string | null;
  node_count: number;
  created_at: number;
  updated_at: number;
}

export interface CreateGroupInput {
  project_id: string;
  name: string;
  prefix_rule?: string | null;
  color?: string | null;
}

export interface UpdateGroupInput {
  id: string;
  name?: string | null;
  prefix_rule?: string | null;
  color?: string | null;
}

/** One call or cast from one Blueprint to another. */
export interface BlueprintDependency {
  from_bp_id: string;
  to_bp_name: string;
  fn_name: string;
}

export interface WidgetTreeAnswer {
  widget_tree: string | null;
}

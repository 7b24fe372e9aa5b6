export interface GraphPin {
  id: string;
  name: string;
  direction: string;
  pin_type: string;
  sub_type: string | null;
  default_value: string | null;
  linked_to: string[];
}

export interface GraphNode {
  id: string;
  node_type: string;
  name: string;
  x: number;
  y: number;
  extra: string | null;
  pins: GraphPin[];
}

export interface GraphEdge {
  id: string;
  from_node: string;
  from_pin: string;
  to_node: string;
  to_pin: string;
}

export interface FunctionGraph {
  nodes: GraphNode[];
  edges: GraphEdge[];
  raw_content: string | null;
}

export interface BglCacheEntry {
  bgl_text: string;
  pseudo_text: string | null;
}

export interface ApplyPin {
  bgl_id: string;
  name: string;
  direction: string;
  pin_type: string;
  container: string;
  default_value?: string | null;
}

export interface ApplyNode {
  bgl_id: string;
  node_type: string;
  name: string;
  x: number;
  y: number;
  pins: ApplyPin[];
}

export interface ApplyEdge {
  from_bgl_id: string;
  to_bgl_id: string;
}

export interface ResolvedPin {
  name: string;
  direction: string;
  pin_type: string;
}

export interface ResolvedNode {
  name: string;
  found: boolean;
  node_type: string;
  is_pure: boolean;
  pins: ResolvedPin[];
}

export interface SignatureMatch {
  func_name: string;
  node_type: string;
  is_pure: boolean;
  pins_json: string;
}

export interface Variable {
  id: string;
  blueprint_id: string;
  name: string;
  var_type: string;
  default_value: string | null;
  category: string | null;
  is_replicated: boolean;
}

export interface LocalVariable {
  default_value: string | null;
  function_id: string;
  id: string;
  name: string;
  var_type: string;
}

export interface LocalVariableGroup {
  function_id: string;
  function_name: string;
  vars: LocalVariable[];
}

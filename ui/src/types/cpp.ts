export interface CppClass {
  id: string;
  project_id: string;
  name: string;
  parent: string | null;
  file_path: string;
  header: string;
  impl: string | null;
  created_at: number;
  updated_at: number;
}

export interface CppMethod {
  id: string;
  class_id: string;
  name: string;
  signature: string;
  body: string | null;
  order_index: number;
}

export interface CppClassFull {
  class: CppClass;
  methods: CppMethod[];
}

export interface ParsedMethod {
  name: string;
  signature: string;
  body: string | null;
  /** The declaring class from the header parse; passed back unchanged to the .cpp parse. */
  owner?: string | null;
  /** Whether the class declares the name more than once; passed back unchanged like `owner`. */
  overloaded?: boolean | null;
}

export interface ParsedCppFile {
  class_name: string;
  parent: string | null;
  header: string;
  impl_content: string | null;
  methods: ParsedMethod[];
}

export interface Project {
  id: string;
  name: string;
  directory: string;
  created_at: number;
  updated_at: number;
}

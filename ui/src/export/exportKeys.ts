// Browser-storage keys of the export: the General settings' folder and the panel's per-project
// values, read again by the automatic export.
export const EXPORT_DIR_KEY = "wv_projects_dir";
export const lastExportKey = (projectId: string) =>
  `wv_last_export_${projectId}`;
export const autoExportKey = (projectId: string) =>
  `wv_auto_export_${projectId}`;

/** The canvas's hover record of one node. */
export interface NodeTooltipInfo {
  bglId: string;
  execFrom: string[];
  execTo: { pin: string; to: string }[];
  inputs: ({ name: string; from: string } | { name: string; val: string })[];
  outputs: { name: string; to: string[] }[];
}

export { invoke, listen } from "./bridge";
export type { Unlisten, EventHandler } from "./bridge";

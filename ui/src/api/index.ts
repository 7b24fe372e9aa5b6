export { invoke, listen } from "./bridge";
export type { Unlisten, EventHandler } from "./bridge";
export * from "./commands";
export * from "./window";
export {
  currentPathRequest,
  watchPathRequests,
  type PathRequest,
} from "./pathPrompt";

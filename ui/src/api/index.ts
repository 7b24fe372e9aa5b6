export {
  insideProgramWindow,
  invoke,
  invokeUnparsed,
  listen,
  onAddressRefused,
  tokenFromLocation,
} from "./bridge";
export type { Unlisten, EventHandler, UnparsedAnswer } from "./bridge";
export * from "./commands";
export * from "./window";
export {
  currentPathRequest,
  watchPathRequests,
  type PathRequest,
} from "./pathPrompt";

export {
  insideProgramWindow,
  invoke,
  invokeUnparsed,
  listen,
  onAddressRefused,
  onEventsMissed,
  onReachability,
  takeUpAddress,
} from "./bridge";
export type {
  Unlisten,
  EventHandler,
  Reachability,
  UnparsedAnswer,
} from "./bridge";
export * from "./commands";
export * from "./payloads";
export * from "./window";
export {
  currentPathRequest,
  watchPathRequests,
  type PathRequest,
} from "./pathPrompt";

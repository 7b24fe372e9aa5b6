import { Workspace } from "../workspace/Workspace";

/** The main area right of the sidebar. */
export function MainArea() {
  return <Workspace />;
}

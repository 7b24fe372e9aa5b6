// The long-text fuzz's replays in a one-line text of a megabyte, share 2 of 4: the slowest
// replays, spread over files that run side by side.
import { replayFailed } from "./longtextFuzz.mjs";

replayFailed("1 MB one line", 1, 4);

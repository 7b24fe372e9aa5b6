// The long-text fuzz's replays in a text of 5,001 lines.
import { replayFailed } from "./longtextFuzz.mjs";

replayFailed("5,001 lines");

// The long-text fuzz's replays in a text of 500,000 lines.
import { replayFailed } from "./longtextFuzz.mjs";

replayFailed("500,000 lines");

// The long-text fuzz's replays in texts of many lines.
import { replayFailed } from "./longtextFuzz.mjs";

replayFailed("5,001 lines");
replayFailed("500,000 lines");

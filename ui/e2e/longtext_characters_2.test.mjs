// The long-text fuzz's replays in a text of 100,000 characters, share 2 of 2.
import { replayFailed } from "./longtextFuzz.mjs";

replayFailed("100,000 characters", 1, 2);

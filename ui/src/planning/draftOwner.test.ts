import { beforeEach, expect, test } from "vitest";
import { useAppStore } from "../store";
import {
  dropDraftsOf,
  dropDraftsOfDeleted,
  type DraftOwner,
} from "./draftOwner";

const owned = (list: DraftOwner["list"], projectId: string, id: string) => ({
  text: "typed",
  owner: { list, projectId, id },
});

// Drafts of two projects' designs and cards, and texts of no listed record.
const DRAFTS = {
  "overview:d1": owned("designs", "p1", "d1"),
  "pseudocode:s1": owned("designs", "p1", "d1"),
  "overview:d2": owned("designs", "p1", "d2"),
  "overview:d9": owned("designs", "p2", "d9"),
  "card:c1": owned("cards", "p1", "c1"),
  "chat:input": "a question",
  "new-design": { title: "Combat", template: "blank" },
};

beforeEach(() => {
  useAppStore.setState({ drafts: DRAFTS });
});

const left = () => Object.keys(useAppStore.getState().drafts).sort();

test.each([
  {
    what: "a design list without d1 drops d1's texts only",
    drop: () => dropDraftsOfDeleted("designs", "p1", [{ id: "d2" }]),
    gone: ["overview:d1", "pseudocode:s1"],
  },
  {
    what: "an empty design list leaves other projects' designs and the cards",
    drop: () => dropDraftsOfDeleted("designs", "p1", []),
    gone: ["overview:d1", "overview:d2", "pseudocode:s1"],
  },
  {
    what: "a card list of the project leaves its designs",
    drop: () => dropDraftsOfDeleted("cards", "p1", []),
    gone: ["card:c1"],
  },
  {
    what: "a design deleted here takes all its texts",
    drop: () => dropDraftsOf("designs", "d1"),
    gone: ["overview:d1", "pseudocode:s1"],
  },
])("$what", ({ drop, gone }) => {
  drop();
  expect(left()).toEqual(
    Object.keys(DRAFTS)
      .filter((key) => !gone.includes(key))
      .sort(),
  );
});

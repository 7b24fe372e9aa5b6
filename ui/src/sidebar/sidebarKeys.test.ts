import { expect, test } from "vitest";
import { isQuickOpenKey } from "./sidebarKeys";

const press = (
  key: string,
  code: string,
  ctrlKey = false,
  metaKey = false,
) => ({
  key,
  code,
  ctrlKey,
  metaKey,
});

test.each([
  { name: "Ctrl+O", e: press("o", "KeyO", true), opens: true },
  { name: "Cmd+O", e: press("o", "KeyO", false, true), opens: true },
  {
    name: "Ctrl+omicron on a Greek layout",
    e: press("ο", "KeyO", true),
    opens: true,
  },
  {
    name: "Ctrl with the O key on another layout",
    e: press("щ", "KeyO", true),
    opens: true,
  },
  { name: "Ctrl+Shift+O", e: press("O", "KeyO", true), opens: true },
  { name: "O alone", e: press("o", "KeyO"), opens: false },
  { name: "Ctrl+P", e: press("p", "KeyP", true), opens: false },
])("$name opens the palette: $opens", ({ e, opens }) => {
  expect(isQuickOpenKey(e)).toBe(opens);
});

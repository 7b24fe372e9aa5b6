import { beforeEach, describe, expect, test, vi } from "vitest";
import type { ParsedCppFile, ParsedMethod } from "../types/cpp";

const api = vi.hoisted(() => ({
  parseCppHeader: vi.fn(),
  parseCppImpl: vi.fn(),
  openDialog: vi.fn(),
}));
vi.mock("../api", () => api);

const { importFilePath, parseClass, pickFile, HEADER_FILTER } =
  await import("./importFlow");

// The owner rides along: the .cpp parse must receive it as the header parse gave it.
const fire: ParsedMethod = {
  name: "Fire",
  signature: "void Fire()",
  body: null,
  owner: "AMyActor",
};
const header = (class_name = "AMyActor"): ParsedCppFile => ({
  class_name,
  parent: "AActor",
  header: "HEADER",
  impl_content: null,
  methods: [fire],
});

beforeEach(() => {
  vi.resetAllMocks();
  api.parseCppHeader.mockResolvedValue(header());
  api.parseCppImpl.mockResolvedValue([{ ...fire, body: "{ Shoot(); }" }]);
});

describe("parseClass", () => {
  test.each([
    ["an empty path is not sent", "", null],
    ["a typed path is sent as it stands", " Source/A.h", " Source/A.h"],
  ])("%s", async (_, path, sent) => {
    await parseClass("HEADER", path, "");
    expect(api.parseCppHeader).toHaveBeenCalledWith("HEADER", sent);
  });

  test.each(["", "  \n\t "])(
    "a .cpp text of %j is not parsed and leaves no implementation",
    async (cpp) => {
      expect(await parseClass("HEADER", "", cpp)).toEqual(header());
      expect(api.parseCppImpl).not.toHaveBeenCalled();
    },
  );

  test("a .cpp text adds the bodies and is kept untrimmed", async () => {
    const cpp = "\nvoid AMyActor::Fire() { Shoot(); }\n";
    const parsed = await parseClass("HEADER", "", cpp);
    expect(api.parseCppImpl).toHaveBeenCalledWith([fire], cpp);
    expect(parsed).toEqual({
      ...header(),
      impl_content: cpp,
      methods: [{ ...fire, body: "{ Shoot(); }" }],
    });
  });

  test("a failing parse rejects with the command's text", async () => {
    api.parseCppImpl.mockRejectedValue("invalid args `headerMethods`");
    await expect(parseClass("HEADER", "", "x")).rejects.toBe(
      "invalid args `headerMethods`",
    );
  });
});

describe("importFilePath", () => {
  test.each([
    ["Source/Game/AMyActor.h", "Unknown", "Source/Game/AMyActor.h"],
    ["", "Unknown", "Unknown.h"],
    ["", "AMyActor", "AMyActor.h"],
  ])("path %j of class %s stores %s", (path, name, stored) => {
    expect(importFilePath(path, header(name))).toBe(stored);
  });
});

describe("pickFile", () => {
  test.each([
    ["a chosen path", "/src/A.h", "/src/A.h"],
    ["a cancelled dialog", null, null],
  ])("answers %s", async (_, answer, picked) => {
    api.openDialog.mockResolvedValue(answer);
    expect(await pickFile(HEADER_FILTER)).toBe(picked);
    expect(api.openDialog).toHaveBeenCalledWith({
      multiple: false,
      filters: [{ name: "C++ Header", extensions: ["h", "hpp"] }],
    });
  });
});

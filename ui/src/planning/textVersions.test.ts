import { expect, test } from "vitest";
import { keepOutcome, LONG_TEXT, TextVersions } from "./textVersions";

const long = (mark: string) => mark + "x".repeat(LONG_TEXT);

test("keeps the long texts of an answer by field and id, the newest few", () => {
  const versions = new TextVersions();
  const body = long("1");
  versions.keepAnswer(
    [
      { id: "c1", body, title: long("title") },
      { id: "c2", body: "short" },
    ],
    1,
  );
  versions.keepAnswer(
    {
      design: { id: "d1", overview: long("o") },
      steps: [{ id: "s1", instructions: long("i") }],
    },
    2,
  );
  expect(versions.find("body", "c1", body)).toBe(1);
  expect(versions.find("body", "c2", "short")).toBeUndefined();
  expect(versions.find("title" as "body", "c1", long("title"))).toBeUndefined();
  expect(versions.get("overview", "d1", 2)).toBe(long("o"));
  expect(versions.find("instructions", "s1", long("i"))).toBe(2);

  for (const n of [3, 4, 5]) versions.keep("body", "c1", long(String(n)), n);
  expect(versions.get("body", "c1", 1)).toBeUndefined();
  expect(versions.find("body", "c1", long("3"))).toBe(3);
});

test("keeps what a save left stored", () => {
  const versions = new TextVersions();
  const job = { field: "body" as const, id: "c1" };
  keepOutcome(
    versions,
    job,
    long("sent"),
    { outcome: "saved", record: {}, asSent: true },
    1,
  );
  keepOutcome(
    versions,
    job,
    long("sent"),
    { outcome: "saved", record: { body: long("merged") }, asSent: false },
    2,
  );
  keepOutcome(
    versions,
    job,
    long("sent"),
    { outcome: "changed", theirs: long("theirs") },
    3,
  );
  keepOutcome(versions, job, long("sent"), { outcome: "missing" }, 4);
  expect(versions.get("body", "c1", 1)).toBe(long("sent"));
  expect(versions.get("body", "c1", 2)).toBe(long("merged"));
  expect(versions.get("body", "c1", 3)).toBe(long("theirs"));
  expect(versions.get("body", "c1", 4)).toBeUndefined();
});

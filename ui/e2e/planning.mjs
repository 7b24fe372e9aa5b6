// What the planning tests share: a command call over the browser host, as the page makes it,
// and a page opened on a fresh project.
import { programPerFile } from "./program.mjs";

export function planningSession() {
  return programPerFile();
}

export async function invoke(session, name, args = {}) {
  const url = new URL(session.program.url);
  const token = /token=([0-9a-f]{64})/.exec(url.hash)[1];
  const response = await fetch(
    `${url.origin}/ipc/${encodeURIComponent(name)}`,
    {
      method: "POST",
      headers: {
        Authorization: `Bearer ${token}`,
        "Content-Type": "application/json",
      },
      body: JSON.stringify(args),
    },
  );
  const body = await response.json();
  if (response.status !== 200) throw new Error(`${name}: ${body}`);
  return body;
}

let projectCount = 0;

/** A new project made through its command, opened in a new page in the given rail section. */
export async function openProject(session, { section, setup } = {}) {
  projectCount += 1;
  const name = `Plan${projectCount}`;
  const project = await invoke(session, "create_project", {
    input: { name, directory: `/tmp/${name}-${Date.now()}` },
  });
  const extra = setup ? await setup(project) : {};
  const page = await session.browser.newPage({
    viewport: { width: 1280, height: 800 },
  });
  await page.goto(session.program.url);
  await page
    .getByRole("list", { name: "Projects" })
    .getByText(name, { exact: true })
    .click();
  if (section)
    await page.getByRole("button", { name: section }).first().click();
  return { page, project, ...extra };
}

// What the export's end-to-end tests and its benchmark share: function graphs written through
// the commands, as the BGL import and the AI chat write them, and the way to the export panel.

const exec = (id, name, direction) => ({
  bgl_id: id,
  name,
  direction,
  pin_type: "exec",
  container: "",
});

/** The graph of a function's entry followed by one call per name, wired in a chain. */
export function callChain(names) {
  const nodes = [
    {
      bgl_id: "entry",
      node_type: "FEntry",
      name: "Entry",
      x: 0,
      y: 0,
      pins: [exec("entry.then", "then", "output")],
    },
    ...names.map((name, i) => ({
      bgl_id: `c${i}`,
      node_type: "F",
      name,
      x: 300 * (i + 1),
      y: 0,
      pins: [
        exec(`c${i}.execute`, "execute", "input"),
        exec(`c${i}.then`, "then", "output"),
      ],
    })),
  ];
  const edges = names.map((_, i) => ({
    from_bgl_id: i === 0 ? "entry.then" : `c${i - 1}.then`,
    to_bgl_id: `c${i}.execute`,
  }));
  return { nodes, edges };
}

/** Makes a function in the Blueprint with the call chain as its graph; answers the function. */
export async function seedFunction(command, blueprintId, name, calls) {
  const fn = await command("create_function", {
    input: { blueprint_id: blueprintId, name, is_event: false },
  });
  await command("apply_bgl_to_canvas", {
    input: { function_id: fn.id, ...callChain(calls), bgl_text: null },
  });
  return fn;
}

/** A project with one Blueprint; answers both. */
export async function seedBlueprint(command, projectName, blueprintName) {
  const project = await command("create_project", {
    input: { name: projectName, directory: projectName },
  });
  const bp = await command("create_blueprint", {
    input: {
      project_id: project.id,
      name: blueprintName,
      bp_class: "Actor",
      ue_path: null,
    },
  });
  return { project, bp };
}

/** Opens the page in a new page of `pages` (a browser, a context), selects the project (when named) and opens the
 * settings on the General tab, with the export directory set first when one is given. */
export async function openExportPanel(
  pages,
  url,
  { project = null, exportDir = null } = {},
) {
  const page = await pages.newPage();
  await page.goto(url);
  if (exportDir !== null) {
    await page.evaluate(
      (dir) => localStorage.setItem("wv_projects_dir", dir),
      exportDir,
    );
    await page.reload();
  }
  if (project !== null) {
    await page
      .getByRole("list", { name: "Projects" })
      .getByText(project, { exact: true })
      .click();
  }
  await page.getByRole("button", { name: "Settings" }).click();
  return page;
}

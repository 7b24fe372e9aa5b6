// Builders of small editor clipboard texts for the tests. Pin ids must be hexadecimal,
// node names word characters, as in the editor's own text.

export interface PinOptions {
  out?: boolean;
  /** "NodeName PinId" pairs. */
  links?: string[];
  /** Extra property text, each ending in a comma. */
  props?: string;
}

export function pin(
  id: string,
  name: string,
  category: string,
  options: PinOptions = {},
): string {
  const direction = options.out ? 'Direction="EGPD_Output",' : "";
  const links = options.links?.length
    ? `LinkedTo=(${options.links.join(",")},),`
    : "";
  return `   CustomProperties Pin (PinId=${id},PinName="${name}",${direction}PinType.PinCategory="${category}",${options.props ?? ""}${links}PersistentGuid=00000000000000000000000000000000,bHidden=False,)`;
}

export const execIn = (id: string, name = "execute") => pin(id, name, "exec");

export const execOut = (id: string, to?: string, name = "then") =>
  pin(id, name, "exec", { out: true, links: to ? [to] : [] });

export const dataIn = (
  id: string,
  name: string,
  category: string,
  from?: string,
  props = "",
) => pin(id, name, category, { links: from ? [from] : [], props });

export const dataOut = (id: string, name: string, category: string) =>
  pin(id, name, category, { out: true });

export function node(
  nodeClass: string,
  name: string,
  lines: string[] = [],
  position: [number, number] = [0, 0],
): string {
  return [
    `Begin Object Class=/Script/BlueprintGraph.${nodeClass} Name="${name}"`,
    ...lines
      .filter((l) => !l.startsWith("   CustomProperties"))
      .map((l) => `   ${l}`),
    `   NodePosX=${position[0]}`,
    `   NodePosY=${position[1]}`,
    ...lines.filter((l) => l.startsWith("   CustomProperties")),
    "End Object",
  ].join("\n");
}

export const member = (name: string) =>
  `FunctionReference=(MemberParent="/Script/Engine.KismetSystemLibrary",MemberName="${name}")`;
export const event = (name: string) =>
  `EventReference=(MemberParent="/Script/Engine.Actor",MemberName="${name}")`;
export const variable = (name: string) =>
  `VariableReference=(MemberName="${name}",bSelfContext=True)`;
export const macro = (graph: string) =>
  `MacroGraphReference=(MacroGraph=EdGraph'/Engine/EditorBlueprintResources/StandardMacros.${graph}',GraphBlueprint=None)`;

/** A Print String call with the given pins. */
export const printString = (
  name: string,
  lines: string[] = [],
  position: [number, number] = [0, 0],
) =>
  node(
    "K2Node_CallFunction",
    name,
    [member("PrintString"), ...lines],
    position,
  );

export const clipboardText = (...nodes: string[]) => nodes.join("\n") + "\n";

const hexOf = (name: string) =>
  Array.from(name, (c) => c.charCodeAt(0).toString(16)).join("");

/**
 * Makes short pin ids unique across the text, as the editor's own ids are: each becomes its
 * node name in hexadecimal, a hyphen and the id, in PinId and in LinkedTo pairs alike.
 */
export function uniquePinIds(text: string): string {
  return text
    .split(/(?=^Begin Object Class=)/m)
    .map((block) => {
      const name = /Name="(\w+)"/.exec(block)?.[1] ?? "";
      return block
        .replace(
          /PinId=([0-9A-Fa-f-]+)/g,
          (_, id: string) => `PinId=${hexOf(name)}-${id}`,
        )
        .replace(
          /LinkedTo=\(([^)]*)\)/g,
          (_, pairs: string) =>
            `LinkedTo=(${pairs.replace(/(\w+) ([0-9A-Fa-f-]+)/g, (_m: string, n: string, id: string) => `${n} ${hexOf(n)}-${id}`)})`,
        );
    })
    .join("");
}

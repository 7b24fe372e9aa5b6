// Widths of the texts on a card, measured as the page draws them: in the page's own monospace
// font, once every face of it has loaded, by the host's own text measurement. Without a page
// (the unit tests) a text is as wide as the font's advance times its characters.

const FONT_SIZE = 11;
// The card's monospace font advances 0.6 em per character; wide scripts take two.
const CHAR_WIDTH = 0.6 * FONT_SIZE;
const WIDE =
  /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/u;
// Layout sizes text in 64ths of a pixel and may round a text's width up to the next one: a box
// one 64th wider than the measured text never cuts it.
const LAYOUT_UNIT = 1 / 64;

export type TextWeight = 400 | 600;

function advanceWidth(text: string): number {
  let width = 0;
  for (const ch of text) width += WIDE.test(ch) ? 2 * CHAR_WIDTH : CHAR_WIDTH;
  return width;
}

let families: string | undefined;
const monoFamilies = () =>
  (families ??=
    getComputedStyle(document.documentElement)
      .getPropertyValue("--font-mono")
      .trim() || "monospace");

let measurer: CanvasRenderingContext2D | null | undefined;
const widths = new Map<string, number>();

function measuringContext(): CanvasRenderingContext2D | null {
  if (measurer === undefined)
    measurer =
      typeof window === "undefined"
        ? null
        : document.createElement("canvas").getContext("2d");
  return measurer;
}

/** The room a text needs on a card, in the given weight. */
export function textWidth(text: string, weight: TextWeight = 400): number {
  const context = measuringContext();
  if (!context) return advanceWidth(text);
  const key = `${weight}:${text}`;
  let width = widths.get(key);
  if (width === undefined) {
    context.font = `${weight} ${FONT_SIZE}px ${monoFamilies()}`;
    const measured = context.measureText(text).width;
    width = (Math.ceil(measured / LAYOUT_UNIT) + 1) * LAYOUT_UNIT;
    widths.set(key, width);
  }
  return width;
}

let loaded: Promise<void> | null = null;

/**
 * Loads every face of the page's monospace fonts (all weights and scripts): cards are measured
 * after it, in the font they are drawn in rather than a fallback.
 */
export function cardFontsLoaded(): Promise<void> {
  if (typeof window === "undefined") return Promise.resolve();
  loaded ??= (async () => {
    const families = new Set(
      monoFamilies()
        .split(",")
        .map((f) => f.trim().replace(/^["']|["']$/g, "")),
    );
    const faces: Promise<unknown>[] = [];
    document.fonts.forEach((face) => {
      if (families.has(face.family.replace(/^["']|["']$/g, "")))
        faces.push(face.load().catch(() => undefined));
    });
    await Promise.all(faces);
  })();
  return loaded;
}

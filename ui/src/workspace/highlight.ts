// Colouring of the BGL and pseudocode tabs: text in, HTML out. Every piece of the text is escaped
// before it is wrapped, since node names come from the editor plug-in and from AI answers.
import { escapeHtml, span, unescapeHtml } from "../shared/html";

const DIM = "text-fg3";
const MAIN = "text-fg";
const SECONDARY = "text-fg2";
const ACCENT = "text-accent";
const TEAL = "text-accent";
const BLUE = "text-blue";
const PURPLE = "text-purple";
const GREEN = "text-green";
const ORANGE = "text-orange";

// Right-to-left letters and the marks that set a direction: a name holding one could reorder
// the line around it.
const BIDI =
  /[\u0590-\u08FF\u200E\u200F\u202A-\u202E\u2066-\u2069\uFB1D-\uFDFF\uFE70-\uFEFF]|[\u{10800}-\u{10FFF}\u{1E800}-\u{1EFFF}]/u;
// A quoted name whole, else a word between spaces, quotes, brackets and commas.
const NAME = /"[^"]*"|[^\s"(),]+/g;

/**
 * Puts every name of a line's HTML that holds right-to-left text or a direction mark in its own
 * isolate, so it cannot move the coordinates, arrows or other names beside it. The text is left
 * as it is: only tags are added.
 */
export function isolateNames(html: string): string {
  if (!BIDI.test(html)) return html;
  return html
    .split(/(<[^>]*>)/)
    .map((piece, i) => {
      if (i % 2 === 1 || !BIDI.test(piece)) return piece;
      const text = unescapeHtml(piece);
      let out = "";
      let at = 0;
      for (const m of text.matchAll(NAME)) {
        if (!BIDI.test(m[0])) continue;
        // A quoted name's quotes stay outside, in the line's direction.
        const quoted = m[0].length > 1 && m[0].startsWith('"') ? 1 : 0;
        const from = m.index + quoted;
        const to = m.index + m[0].length - quoted;
        out +=
          escapeHtml(text.slice(at, from)) +
          `<bdi>${escapeHtml(text.slice(from, to))}</bdi>`;
        at = to;
      }
      return out + escapeHtml(text.slice(at));
    })
    .join("");
}

const perLine = (text: string, line: (l: string) => string) =>
  text
    .split("\n")
    .map((l) => isolateNames(line(l)))
    .join("\n");

const BGL_NODE = /^\[(\w+)\]\s+(\w+)\s+("[^"]*")(.*)$/;
const BGL_PIN = /^(\s+)(in|out)\s+([^\s"]+)\s+("[^"]*")(.*)$/;
const BGL_TARGET = /^\s*->\s*([^.]*)\.(.*)$/;
const BGL_DEFAULT = /^\s*=(.*)$/;

function bglPinRest(rest: string): string {
  const target = BGL_TARGET.exec(rest);
  if (target)
    return (
      span(DIM, " → ") +
      span(ACCENT, target[1]) +
      span(DIM, ".") +
      span(SECONDARY, target[2])
    );
  const value = BGL_DEFAULT.exec(rest);
  if (value) return span(DIM, " = ") + span(GREEN, value[1].trim());
  return rest ? span(SECONDARY, rest) : "";
}

function bglLine(line: string): string {
  if (line.trimStart().startsWith("#")) return span(DIM, line);
  const node = BGL_NODE.exec(line);
  if (node)
    return (
      span(ACCENT, `[${node[1]}]`) +
      " " +
      span(BLUE, node[2]) +
      " " +
      span(MAIN, node[3]) +
      escapeHtml(node[4])
    );
  const pin = BGL_PIN.exec(line);
  if (pin)
    return (
      escapeHtml(pin[1]) +
      span(`font-bold ${pin[2] === "in" ? TEAL : ORANGE}`, pin[2]) +
      " " +
      span(PURPLE, pin[3]) +
      " " +
      span(SECONDARY, pin[4]) +
      bglPinRest(pin[5])
    );
  return span(SECONDARY, line);
}

export function highlightBgl(text: string): string {
  return perLine(text, bglLine);
}

const PSEUDO_FN = /^fn\s+([\w ]+)(\(.*\))$/;
const PSEUDO_KEYWORD =
  /^(if|else|foreach|for|while|return|let|Sequence|FlipFlop|Print)\b(.*)$/;
const PSEUDO_LET = /^let\s+(\S+)\s*=\s*(.*)$/;
const PSEUDO_RETURN = /^return\s+(.+)$/;
const PSEUDO_ASSIGN = /^(\w+)\s*=\s*(.*)$/;
const PSEUDO_CALL = /^([\w.<>]+)(\(.*\))$/;
const BLOCK_KEYWORDS = new Set(["if", "foreach", "for", "while"]);

function keywordLine(line: string, keyword: string, rest: string): string {
  const assigned = keyword === "let" && PSEUDO_LET.exec(line);
  if (assigned)
    return (
      span(PURPLE, "let") +
      " " +
      span(TEAL, assigned[1]) +
      span(DIM, " = ") +
      span(MAIN, assigned[2])
    );
  const returned = keyword === "return" && PSEUDO_RETURN.exec(line);
  if (returned) return span(BLUE, "return") + " " + escapeHtml(returned[1]);
  if (BLOCK_KEYWORDS.has(keyword) && rest.endsWith(":"))
    return span(BLUE, keyword) + escapeHtml(rest.slice(0, -1)) + span(DIM, ":");
  return span(BLUE, keyword) + escapeHtml(rest);
}

function pseudoBody(line: string): string {
  if (line.startsWith("#")) return span(DIM, line);
  const fn = PSEUDO_FN.exec(line);
  if (fn)
    return (
      span(BLUE, "fn ") +
      span(`font-bold ${ACCENT}`, fn[1]) +
      span(SECONDARY, fn[2])
    );
  const keyword = PSEUDO_KEYWORD.exec(line);
  if (keyword) return keywordLine(line, keyword[1], keyword[2]);
  const assign = PSEUDO_ASSIGN.exec(line);
  if (assign)
    return span(TEAL, assign[1]) + span(DIM, " = ") + escapeHtml(assign[2]);
  const call = PSEUDO_CALL.exec(line);
  if (call) return span(SECONDARY, call[1]) + span(DIM, call[2]);
  return span(SECONDARY, line);
}

export function highlightPseudocode(text: string): string {
  return perLine(text, (line) => {
    const body = line.trimStart();
    return (
      escapeHtml(line.slice(0, line.length - body.length)) + pseudoBody(body)
    );
  });
}

// Find marks rendered from state: the marked text is React's own output, so nothing outside
// React ever rewrites the nodes it owns.
import { createContext, useContext } from "react";
import { escapeRegExp } from "../shared/regExp";

export interface TextPiece {
  text: string;
  match: boolean;
}

/** The find box's query as a pattern: its text, matched case-insensitively. */
export const matchPattern = (query: string) =>
  new RegExp(escapeRegExp(query), "giu");

/** The text cut into plain and matching pieces, matching case-insensitively. */
export function splitMatches(text: string, query: string): TextPiece[] {
  if (query === "" || text === "") return [{ text, match: false }];
  const pieces: TextPiece[] = [];
  let last = 0;
  for (const m of text.matchAll(matchPattern(query))) {
    const at = m.index;
    if (at > last) pieces.push({ text: text.slice(last, at), match: false });
    pieces.push({ text: m[0], match: true });
    last = at + m[0].length;
  }
  if (last < text.length) pieces.push({ text: text.slice(last), match: false });
  return pieces;
}

export const FindQueryContext = createContext("");

/** A displayed text with the find box's matches marked. */
export function FindText({ text }: { text: string }) {
  const query = useContext(FindQueryContext);
  if (query === "") return <>{text}</>;
  return (
    <>
      {splitMatches(text, query).map((piece, i) =>
        piece.match ? (
          <mark key={i} className="wv-search">
            {piece.text}
          </mark>
        ) : (
          piece.text
        ),
      )}
    </>
  );
}

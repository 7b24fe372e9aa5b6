import { useEffect, useRef, useState } from "react";
import { searchSignatures } from "../api/commands";
import { toSignatureResult, type SignatureResult } from "./signatures";

const SEARCH_LIMIT = 80;
const WAIT_MS = 200;

export interface SignatureSearch {
  results: SignatureResult[];
  searching: boolean;
  /** How many signatures the empty query found (at most the limit). */
  indexed: number;
}

/**
 * Searches the signatures for the query, at once when the panel opens and then 200 ms after the
 * last change. Searches can answer out of order: only the answer for the current query lands.
 */
export function useSignatureSearch(query: string): SignatureSearch {
  const [results, setResults] = useState<SignatureResult[]>([]);
  const [searching, setSearching] = useState(false);
  const [indexed, setIndexed] = useState(0);
  const opened = useRef(false);

  useEffect(() => {
    let live = true;
    const wait = opened.current ? WAIT_MS : 0;
    opened.current = true;
    const timer = window.setTimeout(() => {
      setSearching(true);
      searchSignatures(query, SEARCH_LIMIT)
        .then(
          (rows) => rows.map(toSignatureResult),
          () => [],
        )
        .then((found) => {
          if (!live) return;
          setResults(found);
          if (query === "") setIndexed(found.length);
          setSearching(false);
        });
    }, wait);
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [query]);

  return { results, searching, indexed };
}

// The one way a view loads what it shows: loading until the answer is in, then the answer, or
// why it cannot be read. A view never draws an empty list or a zero for an answer it has not got.
import { useCallback, useEffect, useRef, useState } from "react";
import { listen, onEventsMissed } from "../api";
import { selectAnswering, useAppStore, type ListLoad } from "../store";
import { failureText } from "./failure";

export const LOADING: ListLoad = { state: "loading" };
export const LOADED: ListLoad = { state: "loaded" };
export const failedLoad = (error: unknown): ListLoad => ({
  state: "failed",
  why: failureText(error),
});

/** What a view holds for one key: where its load stands, and the last answer for that key. */
export interface Loaded<T> {
  load: ListLoad;
  value: T | undefined;
}

const NOTHING: Loaded<never> = { load: LOADING, value: undefined };

/** Calls `act` each time the program answers again after it could not be reached. */
export function useAnsweringAgain(act: () => void) {
  const answering = useAppStore(selectAnswering);
  const was = useRef(answering);
  const latest = useRef(act);
  useEffect(() => {
    latest.current = act;
  });
  useEffect(() => {
    if (answering && !was.current) latest.current();
    was.current = answering;
  }, [answering]);
}

/** Calls `act` with the payload of each back-end `event` while the view is shown. */
export function useProgramEvent(
  event: string,
  act: (payload: unknown) => void,
) {
  const latest = useRef(act);
  useEffect(() => {
    latest.current = act;
  });
  useEffect(() => {
    const stop = listen(event, (payload) => latest.current(payload));
    return () => void stop.then((unlisten) => unlisten());
  }, [event]);
}

/**
 * Calls `act` each time the program's events may have been missed while it went on answering:
 * a view that follows posts loads again then, as it does when the program answers again.
 */
export function useEventsMissed(act: () => void) {
  const latest = useRef(act);
  useEffect(() => {
    latest.current = act;
  });
  useEffect(() => onEventsMissed(() => latest.current()), []);
}

/**
 * Loads what a view shows for `key` (null: nothing to load) when the key changes, on `reload`,
 * and when the program answers again after it could not be reached. A reload keeps the answer
 * shown until the next is in; a failed one says so beside it. Only the newest request lands.
 */
export function useLoad<T>(
  key: string | null,
  fetch: (key: string) => Promise<T>,
): Loaded<T> & { reload: () => void; pending: boolean } {
  const [held, setHeld] = useState<{ key: string | null } & Loaded<T>>({
    key: null,
    ...NOTHING,
  });
  const latestFetch = useRef(fetch);
  useEffect(() => {
    latestFetch.current = fetch;
  });
  const seq = useRef(0);
  const [pending, setPending] = useState(false);

  const run = useCallback(() => {
    const ticket = ++seq.current;
    if (key === null) return setPending(false);
    const lands = () => ticket === seq.current;
    setPending(true);
    latestFetch
      .current(key)
      .then(
        (value) => {
          if (lands()) setHeld({ key, load: LOADED, value });
        },
        (error: unknown) => {
          console.error(error);
          if (lands())
            setHeld((old) => ({
              key,
              load: failedLoad(error),
              value: old.key === key ? old.value : undefined,
            }));
        },
      )
      .finally(() => {
        if (lands()) setPending(false);
      });
  }, [key]);

  useEffect(run, [run]);
  useAnsweringAgain(run);

  const { load, value } = held.key === key ? held : NOTHING;
  return { load, value, reload: run, pending };
}

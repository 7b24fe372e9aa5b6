// How the tests wait: for a state, never for time. A sign that shows for a moment is watched for
// from inside the page from before the step that shows it; a check that something did not happen
// first waits until every call the page began has been answered and no new one begins.

// As long as Playwright's own waits: a page step and the back end's answer on a busy machine.
const STATE_LIMIT_MS = 30_000;

/** Polls until `probe` answers a truthy value and answers it; fails, naming `what`, at the limit. */
export async function eventually(
  probe,
  { what = "the condition", limitMs = STATE_LIMIT_MS } = {},
) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`never: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/**
 * Runs `act` and waits until an element matching the CSS `selector` whose text holds `text` (or
 * is `text`, with `exact`) has shown since just before it; answers the text it showed. The page's
 * own observer sees it, so a toast of three seconds or a "Copied" of two is caught however late
 * `act` returns.
 */
export async function shownWhile(
  page,
  { selector, text, exact = false },
  act,
  options,
) {
  const key = await page.evaluate(
    ([selector, text, exact]) => {
      const textOf = (el) => el.textContent.replace(/\s+/g, " ").trim();
      const matching = () =>
        [...document.querySelectorAll(selector)].filter((el) =>
          exact ? textOf(el) === text : textOf(el).includes(text),
        );
      // Those shown already count once they have gone and come back.
      const before = new Set(matching());
      const signs = (window.__signs ??= []);
      const key = signs.push(null) - 1;
      const observer = new MutationObserver(() => {
        const now = matching();
        for (const el of before) if (!now.includes(el)) before.delete(el);
        const shown = now.find((el) => !before.has(el));
        if (shown === undefined) return;
        signs[key] = textOf(shown);
        observer.disconnect();
      });
      observer.observe(document, {
        subtree: true,
        childList: true,
        characterData: true,
        attributes: true,
      });
      return key;
    },
    [selector, text, exact],
  );
  await act();
  const shown = await page.waitForFunction(
    (key) => window.__signs[key],
    key,
    options,
  );
  return shown.jsonValue();
}

/** A toast or status line holding the text (or being it, with `exact`), shown by `act`. */
export const toastWhile = (page, text, act, { exact, ...options } = {}) =>
  shownWhile(page, { selector: '[role="status"]', text, exact }, act, options);

const watched = new WeakSet();

/**
 * Counts, in every page of the context (or in the page), the back-end calls the page makes and
 * the events it receives, from before its own scripts run.
 */
export function watchCalls(target) {
  // A tab handed on from an earlier test counts already.
  if (watched.has(target)) return Promise.resolve();
  watched.add(target);
  return target.addInitScript(() => {
    const calls = (window.__calls = { inFlight: 0, made: [], events: {} });
    const plainFetch = window.fetch.bind(window);
    window.fetch = (input, init) => {
      const answer = plainFetch(input, init);
      const url = typeof input === "string" ? input : input.url;
      const name = /\/ipc\/([^/?#]+)/.exec(url)?.[1];
      if (name) {
        calls.inFlight++;
        calls.made.push([decodeURIComponent(name), init?.body]);
        // Answered once the whole answer has arrived, not its first line.
        const done = () => calls.inFlight--;
        answer
          .then((response) => response.clone().arrayBuffer())
          .then(done, done);
      }
      return answer;
    };
    // A counter after the page's first listener of each type: one dispatch runs both.
    const add = EventSource.prototype.addEventListener;
    const counted = new WeakMap();
    EventSource.prototype.addEventListener = function (type, ...rest) {
      add.call(this, type, ...rest);
      const types = counted.get(this) ?? new Set();
      counted.set(this, types);
      if (types.has(type)) return;
      types.add(type);
      add.call(this, type, () => {
        calls.events[type] = (calls.events[type] ?? 0) + 1;
      });
    };
  });
}

/** The arguments of every call of the command the page has made so far. */
export const callsOf = (page, name) =>
  page.evaluate(
    (name) =>
      window.__calls.made
        .filter(([made]) => made === name)
        .map(([, body]) => JSON.parse(body ?? "{}")),
    name,
  );

/** Waits until the page has received `count` events of the type. */
export const eventsSeen = (page, type, count) =>
  page.waitForFunction(
    ([type, count]) => (window.__calls.events[type] ?? 0) >= count,
    [type, count],
  );

/**
 * Waits until every call the page began has been answered and it begins none over a frame and a
 * task after: what follows from an answer the page has read, it has done by then.
 */
export const settled = (page) =>
  eventually(
    () =>
      page.evaluate(
        () =>
          new Promise((resolve) => {
            const calls = window.__calls;
            const made = calls.made.length;
            requestAnimationFrame(() =>
              setTimeout(() =>
                resolve(calls.inFlight === 0 && calls.made.length === made),
              ),
            );
          }),
      ),
    { what: "every call answered and none begun" },
  );

/** In the page: whether no finite animation or transition is running. */
export function animationsEndedInPage() {
  return document
    .getAnimations()
    .every(
      (a) =>
        a.playState !== "running" ||
        a.effect?.getComputedTiming().endTime === Infinity,
    );
}

/** Waits until no finite animation or transition of the page is running. */
export const animationsDone = (page) =>
  eventually(() => page.evaluate(animationsEndedInPage), {
    what: "every animation ended",
  });

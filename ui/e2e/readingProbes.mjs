// What the reading checks look at in a page, as functions that run in the page and use nothing
// from outside themselves: Playwright hands them to Chromium, the window test sends their source
// to the program's own window.

/**
 * The pane, the minimap, the zoom buttons and every card in screen pixels, with the zoom: cards
 * as drawn close up, or the far view's shapes, which stand for the cards far away.
 */
export function boxesInPage() {
  const rect = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  const pane = document.querySelector(".react-flow");
  const view = document.querySelector(".react-flow__viewport");
  const far = [...document.querySelectorAll("[data-far-cards] path")];
  const cards = far.length
    ? far
    : [...document.querySelectorAll("[data-node-card]")];
  return {
    pane: rect(pane),
    minimap: rect(pane.querySelector(".react-flow__minimap")),
    controls: rect(pane.querySelector(".react-flow__controls")),
    cards: cards.map(rect).filter((r) => r.right > r.left),
    zoom: new DOMMatrixReadOnly(getComputedStyle(view).transform).a,
  };
}

const overlaps = (a, b) =>
  a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/** Every card wholly inside the pane and clear of the minimap and the zoom buttons. */
export function clearOfOverlays({ pane, minimap, controls, cards }) {
  const slack = 0.5;
  return (
    cards.length > 0 &&
    cards.every(
      (c) =>
        c.left >= pane.left - slack &&
        c.top >= pane.top - slack &&
        c.right <= pane.right + slack &&
        c.bottom <= pane.bottom + slack &&
        !overlaps(c, minimap) &&
        !overlaps(c, controls),
    )
  );
}

/** Every text on the cards drawn wider than its box, or cut by it. */
export function cutTextsInPage() {
  return [...document.querySelectorAll("[data-node-card] span")]
    .filter((el) => el.children.length === 0 && el.textContent.trim())
    .map((el) => {
      const range = document.createRange();
      range.selectNodeContents(el);
      return {
        text: el.textContent,
        drawn: range.getBoundingClientRect().width,
        box: el.getBoundingClientRect().width,
        scroll: el.scrollWidth,
        client: el.clientWidth,
      };
    })
    .filter((t) => t.scroll > t.client || t.drawn > t.box + 0.01);
}

/**
 * Handles that are off their card's left or right edge, and wire ends (as the wire's path starts
 * and ends) that are not on a handle's box, with the number of wires.
 */
export function wireEndsInPage() {
  const pane = document.querySelector(".react-flow").getBoundingClientRect();
  const view = document.querySelector(".react-flow__viewport");
  const m = new DOMMatrixReadOnly(getComputedStyle(view).transform);
  const slack = 1;
  const offEdge = [];
  const handles = [];
  for (const node of document.querySelectorAll(".react-flow__node")) {
    const card = node.getBoundingClientRect();
    for (const h of node.querySelectorAll(".react-flow__handle")) {
      const r = h.getBoundingClientRect();
      handles.push(r);
      const x = (r.left + r.right) / 2;
      if (
        Math.abs(x - card.left) > slack * 2 &&
        Math.abs(x - card.right) > slack * 2
      )
        offEdge.push(h.dataset.handleid);
    }
  }
  const onHandle = (x, y) =>
    handles.some(
      (r) =>
        x >= r.left - slack &&
        x <= r.right + slack &&
        y >= r.top - slack &&
        y <= r.bottom + slack,
    );
  const loose = [];
  const paths = [
    ...document.querySelectorAll(".react-flow__edge path.wv-wire"),
  ];
  for (const p of paths) {
    const length = p.getTotalLength();
    for (const at of [0, length]) {
      const point = p.getPointAtLength(at);
      const x = pane.left + m.e + point.x * m.a;
      const y = pane.top + m.f + point.y * m.a;
      if (!onHandle(x, y)) loose.push(`${p.getAttribute("d")} at ${at}`);
    }
  }
  return { wires: paths.length, offEdge, loose };
}

/** Whether a press at the element's centre reaches it, nothing laid over it. */
export function reachableInPage(el) {
  const r = el.getBoundingClientRect();
  const hit = document.elementFromPoint(
    (r.left + r.right) / 2,
    (r.top + r.bottom) / 2,
  );
  return hit !== null && (hit === el || el.contains(hit));
}

export const boxesOf = (page) => page.evaluate(boxesInPage);
export const cutTexts = (page) => page.evaluate(cutTextsInPage);
export const wireEnds = (page) => page.evaluate(wireEndsInPage);
export const reachable = (locator) => locator.evaluate(reachableInPage);

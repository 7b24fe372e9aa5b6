import { useEffect, useRef, useState, type ReactNode } from "react";

// How far beyond the scrolling box a block starts rendering, so scrolling meets it drawn.
const MARGIN = "800px";

/**
 * A block that renders its content only once it comes near the visible part of its scrolling
 * box; until then it holds the estimated height. With `release`, content that leaves that
 * neighbourhood is dropped again and the block keeps the height it had, so a very long text
 * never stays in the page whole.
 */
export function LazyBlock({
  estimatedHeight,
  release = false,
  children,
}: {
  estimatedHeight: number;
  release?: boolean;
  children: () => ReactNode;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState(false);
  const [height, setHeight] = useState(estimatedHeight);

  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const observer = new IntersectionObserver(
      ([entry]) => {
        if (entry.isIntersecting) setShown(true);
        else if (release) {
          setHeight(el.offsetHeight);
          setShown(false);
        }
      },
      { root: scrollingAncestor(el), rootMargin: MARGIN },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [release]);

  return (
    <div ref={box} style={shown ? undefined : { height }}>
      {shown && children()}
    </div>
  );
}

function scrollingAncestor(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if (overflowY === "auto" || overflowY === "scroll") return p;
  }
  return null;
}

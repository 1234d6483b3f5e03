import { useLayoutEffect, useReducer, useRef, type ReactNode } from "react";
import { endExit, requestView, startViewSwitch, type ViewSwitch } from "./viewSwitch";

const DURATION_MS = 150;
// The finish event waits for a rendering update, which a slow or hidden window may hold back:
// past this the exit ends on the clock. (Our own switch replaces the animation library's wait
// mode, which can keep the old view for good when a key changes close to the end of its exit:
// https://github.com/motiondivision/motion/issues/3803, open in the version we use and the newest.)
const GRACE_MS = 300;
const ENTER: Keyframe[] = [
  { opacity: 0, transform: "translateY(8px)" },
  { opacity: 1, transform: "translateY(0)" },
];
const EXIT_TO: Keyframe = { opacity: 0, transform: "translateY(-8px)" };

type Action = { type: "request"; view: string } | { type: "exitEnded"; mount: number };

function reduce(s: ViewSwitch, a: Action): ViewSwitch {
  return a.type === "request" ? requestView(s, a.view) : endExit(s, a.mount);
}

interface ViewStageProps {
  /** The view asked for (the sidebar's mark). */
  view: string;
  /** Draws a view. */
  children: (view: string) => ReactNode;
}

/**
 * The view area: the view on show fades out moving 8 px up, and only then does the last view
 * asked for enter, fading in from 8 px below. Its animations are cancelled once over, so none
 * stays on the document's timeline holding its element.
 */
export function ViewStage({ view, children }: ViewStageProps) {
  const [s, dispatch] = useReducer(reduce, view, startViewSwitch);
  const layer = useRef<HTMLDivElement>(null);
  const entering = useRef<Animation | null>(null);

  useLayoutEffect(() => dispatch({ type: "request", view }), [view]);

  useLayoutEffect(() => {
    const el = layer.current;
    if (!el?.animate) return;
    const enter = el.animate(ENTER, { duration: DURATION_MS, easing: "ease-out" });
    entering.current = enter;
    enter.onfinish = () => enter.cancel();
    return () => {
      enter.cancel();
      entering.current = null;
    };
  }, [s.mount]);

  useLayoutEffect(() => {
    if (!s.exiting) return;
    const mount = s.mount;
    const end = () => dispatch({ type: "exitEnded", mount });
    const el = layer.current;
    if (!el?.animate) {
      end();
      return;
    }
    // A view still entering leaves from where it is.
    const now = getComputedStyle(el);
    const from: Keyframe = { opacity: now.opacity, transform: now.transform === "none" ? "translateY(0)" : now.transform };
    entering.current?.cancel();
    el.style.pointerEvents = "none";
    const exit = el.animate([from, EXIT_TO], { duration: DURATION_MS, easing: "ease-out", fill: "forwards" });
    exit.onfinish = end;
    const grace = setTimeout(end, GRACE_MS);
    return () => {
      clearTimeout(grace);
      exit.cancel();
    };
  }, [s.exiting, s.mount]);

  return (
    <div key={s.mount} ref={layer} className="h-full w-full" data-testid={`view-${s.shown}`}>
      {children(s.shown)}
    </div>
  );
}

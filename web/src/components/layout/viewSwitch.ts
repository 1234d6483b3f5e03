/**
 * Which view the view area shows while the sidebar moves on. The view on show leaves first;
 * only when its exit has ended does the last view asked for enter. Asking again during an exit
 * only changes where it goes, so any number of clicks ends on the last one.
 */
export interface ViewSwitch {
  /** The view mounted in the view area. */
  shown: string;
  /** The last view asked for. */
  target: string;
  /** Counts the views mounted so far; names the one on show, so a late end of an older exit is known. */
  mount: number;
  /** Whether the view on show is leaving. */
  exiting: boolean;
}

export function startViewSwitch(view: string): ViewSwitch {
  return { shown: view, target: view, mount: 0, exiting: false };
}

/** A view asked for: the one on show starts leaving, or an exit under way changes its goal. */
export function requestView(s: ViewSwitch, view: string): ViewSwitch {
  if (s.exiting) return view === s.target ? s : { ...s, target: view };
  if (view === s.shown) return s;
  return { ...s, target: view, exiting: true };
}

/**
 * The exit of mount `mount` ended (its finish event or its grace timer, whichever came first):
 * the last view asked for enters as a new mount. Any other end is stale and changes nothing.
 */
export function endExit(s: ViewSwitch, mount: number): ViewSwitch {
  if (!s.exiting || mount !== s.mount) return s;
  return { shown: s.target, target: s.target, mount: s.mount + 1, exiting: false };
}

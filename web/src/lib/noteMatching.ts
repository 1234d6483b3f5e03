import type { Note } from "./note";

const contains = (field: string | undefined, q: string) => (field ?? "").toLowerCase().includes(q);
const anyContains = (list: string[] | undefined, q: string) => (list ?? []).some((item) => contains(item, q));

/** The Notes view's filter: title, content, tags or entities; the empty query keeps every note. */
export function filterNotesView(notes: Note[], query: string): Note[] {
  const q = query.toLowerCase();
  return notes.filter(
    (n) => contains(n.title, q) || contains(n.content, q) || anyContains(n.tags, q) || anyContains(n.entities, q),
  );
}

export const SEARCH_BOX_LIMIT = 8;

/** The search box's matches: title, content or tags, nothing for the empty query, at most eight. */
export function searchBoxMatches(notes: Note[], query: string): Note[] {
  if (query === "") return [];
  const q = query.toLowerCase();
  return notes
    .filter((n) => contains(n.title, q) || contains(n.content, q) || anyContains(n.tags, q))
    .slice(0, SEARCH_BOX_LIMIT);
}

// The page tests' note: every field of a record, with `fields` over the defaults.
import type { Note } from "@/lib/note";

/** Both times of a fixture note unless given. */
export const FIXTURE_TIME = "2026-01-01T00:00:00.000Z";

/** A note titled "Title <id>" with the text "body", empty lists and summary, source "text". */
export function note(id: string, fields: Partial<Note> = {}): Note {
  return {
    id,
    title: `Title ${id}`,
    content: "body",
    tags: [],
    entities: [],
    connections: [],
    summary: "",
    source: "text",
    created_at: FIXTURE_TIME,
    updated_at: FIXTURE_TIME,
    ...fields,
  };
}

import type { Note } from "@/lib/note";

export interface Statement {
  query: string;
  values: unknown[];
}

export const SELECT_NOTES = "SELECT * FROM notes ORDER BY created_at DESC";

export const INSERT_NOTE =
  "INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, image, created_at, updated_at)\n" +
  "         VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";

export const DELETE_NOTE = "DELETE FROM notes WHERE id = $1";

/** The insert of one note, with the stored defaults for fields its builder left out. */
export function buildNoteInsert(note: Partial<Note>): Statement {
  return {
    query: INSERT_NOTE,
    values: [
      note.id,
      note.title,
      note.content,
      JSON.stringify(note.tags ?? []),
      JSON.stringify(note.entities ?? []),
      JSON.stringify(note.connections ?? []),
      note.summary || "",
      note.source || "text",
      note.image || "",
      note.created_at,
      note.updated_at,
    ],
  };
}

// Assignment order of the update; `image` comes before `source` here, unlike the insert.
const UPDATE_FIELDS: { key: keyof Note; list: boolean }[] = [
  { key: "title", list: false },
  { key: "content", list: false },
  { key: "tags", list: true },
  { key: "entities", list: true },
  { key: "connections", list: true },
  { key: "summary", list: false },
  { key: "image", list: false },
  { key: "source", list: false },
];

/** The update of the fields the change holds (present with any value), always with `updated_at`. */
export function buildNoteUpdate(id: string, change: Partial<Note>, updatedAt: string): Statement {
  const assignments: string[] = [];
  const values: unknown[] = [];
  for (const { key, list } of UPDATE_FIELDS) {
    if (!(key in change)) continue;
    const value = change[key];
    values.push(list ? JSON.stringify(value) : value);
    assignments.push(`${key} = $${values.length}`);
  }
  values.push(updatedAt);
  assignments.push(`updated_at = $${values.length}`);
  values.push(id);
  return {
    query: `UPDATE notes SET ${assignments.join(", ")} WHERE id = $${values.length}`,
    values,
  };
}

import { newNote, type Note } from "@/lib/note";
import { titleFromText } from "@/lib/noteTitle";

export interface EditorFields {
  title: string;
  content: string;
  tags: string[];
  summary: string;
}

/**
 * The record the editor saves. It carries no `image`, so an update keeps the stored picture path
 * and an insert stores none.
 */
export function buildEditedNote(original: Note | null, fields: EditorFields, now: string): Note {
  const edited = {
    title: fields.title || titleFromText(fields.content),
    content: fields.content,
    tags: fields.tags,
    summary: fields.summary,
  };
  if (!original) return newNote(edited, now);
  return {
    ...edited,
    id: original.id,
    entities: original.entities ?? [],
    connections: original.connections ?? [],
    source: original.source || "text",
    created_at: original.created_at,
    updated_at: now,
  };
}

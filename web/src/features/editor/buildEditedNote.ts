import type { Note } from "@/lib/note";
import { titleFromText } from "@/lib/noteTitle";
import { generateId } from "@/lib/utils";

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
  return {
    id: original?.id ?? generateId(),
    title: fields.title || titleFromText(fields.content),
    content: fields.content,
    tags: fields.tags,
    entities: original?.entities ?? [],
    connections: original?.connections ?? [],
    summary: fields.summary,
    source: original?.source || "text",
    created_at: original?.created_at ?? now,
    updated_at: now,
  };
}

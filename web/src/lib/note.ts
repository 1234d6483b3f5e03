import { generateId, nowIso } from "./utils";

/** A note in page form; `image` is absent on records built by screens that pick no picture. */
export interface Note {
  id: string;
  title: string;
  content: string;
  tags: string[];
  entities: string[];
  connections: string[];
  summary: string;
  source: string;
  image?: string;
  created_at: string;
  updated_at: string;
}

/** What a new note is given; everything else starts fresh or empty. */
export type NewNoteFields = Pick<Note, "title" | "content"> & Partial<Omit<Note, "id" | "created_at" | "updated_at">>;

/** A new note: a fresh id, both times `now`, empty lists and summary and source "text" unless given. */
export function newNote(fields: NewNoteFields, now: string = nowIso()): Note {
  return {
    id: generateId(),
    tags: [],
    entities: [],
    connections: [],
    summary: "",
    source: "text",
    ...fields,
    created_at: now,
    updated_at: now,
  };
}

/** One row of a query on `notes`, keyed by column name; text columns arrive as text or null. */
export type NoteRow = Record<string, unknown>;

/** A list column's texts; null when it holds no JSON list (written by another program, or damaged). */
function listFrom(value: unknown): string[] | null {
  if (value === null || value === undefined || value === "") return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(String(value));
  } catch {
    return null;
  }
  if (!Array.isArray(parsed)) return null;
  // The usual list is all texts already: it is kept as parsed, not copied.
  for (const item of parsed) if (typeof item !== "string") return parsed.filter((i): i is string => typeof i === "string");
  return parsed as string[];
}

/** A text column: as stored, or, for a field with a default, that default in place of null or empty text. */
function textColumn(value: unknown, whenEmpty?: string): string {
  if (whenEmpty === undefined) return value as string;
  if (value === null || value === undefined || value === "") return whenEmpty;
  return String(value);
}

/**
 * Turns a row of `notes` into a page record with all eleven keys. A list column that holds
 * no JSON list reads as an empty list, and one line names the note: one bad row must not
 * keep every other note from the views.
 */
export function noteFromRow(row: NoteRow): Note {
  const tags = listFrom(row.tags);
  const entities = listFrom(row.entities);
  const connections = listFrom(row.connections);
  const id = textColumn(row.id);
  if (!tags || !entities || !connections) {
    const bad = [!tags && "tags", !entities && "entities", !connections && "connections"].filter(Boolean).join(", ");
    console.error(`Failed to read note ${id}: ${bad} not a JSON list, read as empty`);
  }
  return {
    id,
    title: textColumn(row.title),
    content: textColumn(row.content),
    tags: tags ?? [],
    entities: entities ?? [],
    connections: connections ?? [],
    summary: textColumn(row.summary, ""),
    source: textColumn(row.source, "text"),
    image: textColumn(row.image, ""),
    created_at: textColumn(row.created_at),
    updated_at: textColumn(row.updated_at),
  };
}

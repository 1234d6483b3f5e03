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

function listFrom(value: unknown): string[] {
  if (value === null || value === undefined || value === "") return [];
  // Not valid JSON throws, failing the whole load on purpose.
  const parsed: unknown = JSON.parse(String(value));
  // Valid JSON of another shape (written by some other tool) must not break
  // every view that reads the lists: only its texts are kept.
  if (!Array.isArray(parsed)) return [];
  return parsed.filter((item): item is string => typeof item === "string");
}

function textOr(value: unknown, fallback: string): string {
  if (value === null || value === undefined || value === "") return fallback;
  return String(value);
}

/** Turns a row of `notes` into a page record with all eleven keys. */
export function noteFromRow(row: NoteRow): Note {
  return {
    id: row.id as string,
    title: row.title as string,
    content: row.content as string,
    tags: listFrom(row.tags),
    entities: listFrom(row.entities),
    connections: listFrom(row.connections),
    summary: textOr(row.summary, ""),
    source: textOr(row.source, "text"),
    image: textOr(row.image, ""),
    created_at: row.created_at as string,
    updated_at: row.updated_at as string,
  };
}

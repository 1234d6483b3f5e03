import type { Note } from "@/lib/note";
import { generateId, nowIso } from "@/lib/utils";
import { useNoteStore } from "@/stores/useNoteStore";

const WELCOME_CONTENT = [
  "This is your first note.",
  "",
  "Try:",
  "- Capture thoughts with + button",
  "- Connect ideas in Knowledge Graph",
  "- Focus with Pomodoro timer",
  "- Write in the Writing Pad",
  "",
  "Your data stays on your machine.",
].join("\n");

export function buildWelcomeNote(): Note {
  return {
    id: generateId(),
    title: "Welcome to Quorvane!",
    content: WELCOME_CONTENT,
    tags: ["welcome", "getting-started"],
    entities: ["Quorvane"],
    connections: ["Productivity", "Knowledge Management"],
    summary: "Welcome note",
    source: "text",
    created_at: nowIso(),
    updated_at: nowIso(),
  };
}

/**
 * The first load of the page: writes the welcome note only when that load succeeded and found
 * no notes, so a database that could not be read never gets a second welcome note.
 */
export async function loadNotesWithWelcome(): Promise<void> {
  const store = useNoteStore.getState();
  const ok = await store.loadNotes();
  if (ok && useNoteStore.getState().notes.length === 0) {
    await useNoteStore.getState().addNote(buildWelcomeNote());
  }
}

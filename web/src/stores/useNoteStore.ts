import { create } from "zustand";
import { keptDatabase } from "@/lib/sql";
import { noteFromRow, type Note, type NoteRow } from "@/lib/note";
import { errorText, nowIso } from "@/lib/utils";
import { dashboardCounts, RECENT_COUNT } from "@/lib/dashboardCounts";
import { buildNoteInsert, buildNoteUpdate, DELETE_NOTE, SELECT_NOTES } from "./noteStatements";

// One opening for the life of the page; a failed opening stays failed until the page reloads.
export const getNoteDb = keptDatabase();

// The tag of the last load's answer and the list made from it: while the list is still
// that one, a reload whose rows are unchanged gets no rows, and its list is a new one of the
// same records.
let lastLoad: { tag: string; notes: Note[] } | null = null;

// Counts the writes whose change has reached `notes`. Rows read before a write whose change
// landed while they were on their way would undo it: such a load reads again.
let writesApplied = 0;
const LOAD_READS = 4;

export interface NoteState {
  /** A new list on every load, also when the rows are unchanged: every view that shows notes is drawn again. */
  notes: Note[];
  /**
   * How many loads have replaced `notes`. A view that follows only some fields of the notes
   * (the graph) still starts afresh on every load.
   */
  loads: number;
  loading: boolean;
  loaded: boolean;
  /** The failure text of the last load, or null when it succeeded (or none ran yet). */
  loadError: string | null;
  selectedNote: Note | null;
  searchQuery: string;
  /** Replaces `notes` by the database's rows; answers whether the load succeeded. */
  loadNotes: () => Promise<boolean>;
  /** Inserts the note, then puts it first; answers whether the write succeeded. */
  addNote: (note: Note) => Promise<boolean>;
  /** Updates the given fields and `updated_at`, then merges the change; answers whether the write succeeded. */
  updateNote: (id: string, change: Partial<Note>) => Promise<boolean>;
  /** Deletes the row, then drops the record; answers whether the write succeeded. */
  removeNote: (id: string) => Promise<boolean>;
  selectNote: (note: Note | null) => void;
  setSearchQuery: (query: string) => void;
  totalNotes: () => number;
  weeklyNotes: () => number;
  totalConnections: () => number;
  recentNotes: (n?: number) => Note[];
}

export const useNoteStore = create<NoteState>((set, get) => ({
  notes: [],
  loads: 0,
  loading: false,
  loaded: false,
  loadError: null,
  selectedNote: null,
  searchQuery: "",

  loadNotes: async () => {
    set({ loading: true });
    try {
      const db = await getNoteDb();
      for (let read = 1; ; read++) {
        const writesBefore = writesApplied;
        const known = lastLoad && lastLoad.notes === get().notes ? lastLoad.tag : "";
        const answer = await db.selectKept<NoteRow>(SELECT_NOTES, known);
        const overtaken = writesApplied !== writesBefore;
        // Writes that keep landing during every read: the list holds them, the next reload reads.
        if (overtaken && read === LOAD_READS) {
          set({ loaded: true, loading: false, loadError: null });
          return true;
        }
        if (overtaken) continue;
        // Unchanged rows are neither sent nor parsed again: the records made of them are.
        const notes = answer.rows ? answer.rows.map(noteFromRow) : [...get().notes];
        lastLoad = answer.tag ? { tag: answer.tag, notes } : null;
        set((state) => ({ notes, loads: state.loads + 1, loaded: true, loading: false, loadError: null }));
        return true;
      }
    } catch (error) {
      console.error("Failed to load notes:", error);
      set({ loading: false, loaded: true, loadError: errorText(error) });
      return false;
    }
  },

  addNote: async (note) => {
    try {
      const db = await getNoteDb();
      const { query, values } = buildNoteInsert(note);
      await db.execute(query, values);
      // A reload that already read the new row may have landed first: the id stays once.
      writesApplied += 1;
      set((state) => ({ notes: [note, ...state.notes.filter((n) => n.id !== note.id)] }));
      return true;
    } catch (error) {
      console.error("Failed to add note:", error);
      return false;
    }
  },

  updateNote: async (id, change) => {
    if (!id) return false;
    try {
      const db = await getNoteDb();
      const updatedAt = nowIso();
      const { query, values } = buildNoteUpdate(id, change, updatedAt);
      await db.execute(query, values);
      writesApplied += 1;
      set((state) => ({
        notes: state.notes.map((n) => (n.id === id ? { ...n, ...change, updated_at: updatedAt } : n)),
      }));
      return true;
    } catch (error) {
      console.error("Failed to update note:", error);
      return false;
    }
  },

  removeNote: async (id) => {
    try {
      const db = await getNoteDb();
      await db.execute(DELETE_NOTE, [id]);
      writesApplied += 1;
      set((state) => ({ notes: state.notes.filter((n) => n.id !== id) }));
      return true;
    } catch (error) {
      console.error("Failed to remove note:", error);
      return false;
    }
  },

  selectNote: (note) => set({ selectedNote: note }),
  setSearchQuery: (query) => set({ searchQuery: query }),

  totalNotes: () => dashboardCounts(get().notes, Date.now()).notes,
  weeklyNotes: () => dashboardCounts(get().notes, Date.now()).thisWeek,
  totalConnections: () => dashboardCounts(get().notes, Date.now()).connections,
  recentNotes: (n = RECENT_COUNT) => get().notes.slice(0, n),
}));

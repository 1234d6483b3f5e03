import { create } from "zustand";
import { keptDatabase } from "@/lib/sql";
import { errorText } from "@/lib/utils";

/** A task of the dashboard's list, in page form. */
export interface Todo {
  id: string;
  text: string;
  done: boolean;
  note_id?: string;
  created_at: string;
}

export const SELECT_TODOS = "SELECT * FROM todos ORDER BY created_at DESC";
export const INSERT_TODO = "INSERT INTO todos (id, text, done, note_id, created_at) VALUES ($1, $2, $3, $4, $5)";
export const UPDATE_TODO_DONE = "UPDATE todos SET done = $1 WHERE id = $2";
export const DELETE_TODO = "DELETE FROM todos WHERE id = $1";

/** Turns a row of `todos` into a page record: `done` from 0/1, an empty `note_id` left out. */
export function rowToTodo(row: Record<string, unknown>): Todo {
  const todo: Todo = {
    id: row.id as string,
    text: row.text as string,
    done: Boolean(row.done),
    created_at: row.created_at as string,
  };
  if (typeof row.note_id === "string" && row.note_id !== "") todo.note_id = row.note_id;
  return todo;
}

/** The insert's values, in column order. */
export function todoInsertValues(todo: Todo): unknown[] {
  return [todo.id, todo.text, todo.done ? 1 : 0, todo.note_id ?? "", todo.created_at];
}

// The store's own handle, opened once; a failed opening stays failed until the page reloads.
export const getTodoDb = keptDatabase();

export interface TodoState {
  todos: Todo[];
  loaded: boolean;
  /** The failure text of the last load, or null when it succeeded (or none ran yet). */
  loadError: string | null;
  loadTodos: () => Promise<void>;
  addTodo: (text: string, noteId?: string) => Promise<void>;
  toggleTodo: (id: string) => Promise<void>;
  removeTodo: (id: string) => Promise<void>;
}

export const useTodoStore = create<TodoState>((set, get) => ({
  todos: [],
  loaded: false,
  loadError: null,

  loadTodos: async () => {
    try {
      const db = await getTodoDb();
      const rows = await db.select(SELECT_TODOS);
      set({ todos: rows.map(rowToTodo), loaded: true, loadError: null });
    } catch (error) {
      console.error("Failed to load todos:", error);
      set({ loadError: errorText(error) });
    }
  },

  addTodo: async (text, noteId) => {
    try {
      const db = await getTodoDb();
      // No fallback id: a web view without a UUID source fails the add.
      const todo: Todo = { id: crypto.randomUUID(), text, done: false, created_at: new Date().toISOString() };
      if (noteId) todo.note_id = noteId;
      await db.execute(INSERT_TODO, todoInsertValues(todo));
      set((state) => ({ todos: [todo, ...state.todos] }));
    } catch (error) {
      console.error("Failed to add todo:", error);
    }
  },

  toggleTodo: async (id) => {
    try {
      const db = await getTodoDb();
      const todo = get().todos.find((t) => t.id === id);
      if (!todo) return;
      const done = !todo.done;
      await db.execute(UPDATE_TODO_DONE, [done ? 1 : 0, id]);
      set((state) => ({ todos: state.todos.map((t) => (t.id === id ? { ...t, done } : t)) }));
    } catch (error) {
      console.error("Failed to toggle todo:", error);
    }
  },

  removeTodo: async (id) => {
    try {
      const db = await getTodoDb();
      await db.execute(DELETE_TODO, [id]);
      set((state) => ({ todos: state.todos.filter((t) => t.id !== id) }));
    } catch (error) {
      console.error("Failed to remove todo:", error);
    }
  },
}));

import { invoke } from "./ipc";

/** Connection string of the notes database. */
export const DATABASE_URL = "sqlite:quorvane.db";

export interface QueryResult {
  rowsAffected: number;
  lastInsertId: number;
}

/**
 * A module's own handle on `url`: opened on first use and kept for the life of
 * the page; a failed opening stays failed until the page reloads.
 */
export function keptDatabase(url: string = DATABASE_URL): () => Promise<Database> {
  let db: Promise<Database> | null = null;
  return () => (db ??= Database.load(url));
}

/** A tagged answer: `rows` is absent while the rows are still those of the tag sent. */
export interface KeptRows<T> {
  tag: string;
  rows?: T[];
}

/** A handle on one database address of the SQL facility; statements use "$1", "$2" ... */
export class Database {
  private constructor(readonly path: string) {}

  /** Opens (and on the first open of a run, migrates) the database under `url`. */
  static async load(url: string): Promise<Database> {
    const path = await invoke<string>("plugin:sql|load", { db: url });
    return new Database(path);
  }

  async execute(query: string, values: unknown[] = []): Promise<QueryResult> {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>("plugin:sql|execute", {
      db: this.path,
      query,
      values,
    });
    return { rowsAffected, lastInsertId };
  }

  select<T = Record<string, unknown>>(query: string, values: unknown[] = []): Promise<T[]> {
    return invoke<T[]>("plugin:sql|select", { db: this.path, query, values });
  }

  /**
   * As `select`, for a caller that keeps what it made of the last answer: the answer is
   * named by a tag, and while `keptTag` still names the rows now stored, no rows come.
   * An empty tag names nothing (the answer could not be kept).
   */
  selectKept<T = Record<string, unknown>>(query: string, keptTag: string, values: unknown[] = []): Promise<KeptRows<T>> {
    return invoke<KeptRows<T>>("plugin:sql|select", { db: this.path, query, values, keptTag });
  }
}

// Reads a SQLite file the way a user's tools would: through the sqlite3 shell.
import { execFileSync } from "node:child_process";

/** Rows of `sql` as objects (the shell's JSON output). */
export function queryDb(dbPath, sql) {
  const out = execFileSync("sqlite3", ["-json", dbPath, sql], { encoding: "utf8" });
  return out.trim() ? JSON.parse(out) : [];
}

export function execDb(dbPath, sql) {
  execFileSync("sqlite3", [dbPath, sql], { encoding: "utf8" });
}

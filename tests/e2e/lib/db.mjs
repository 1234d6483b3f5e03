// Reads a SQLite file the way a user's tools would: through the sqlite3 shell.
import { execFileSync } from "node:child_process";
import fs from "node:fs";

/**
 * Rows of `sql` as objects (the shell's JSON output). A file the program has not made yet is an
 * error, not an empty database made by the shell; the shell's own errors come with the exception.
 */
export function queryDb(dbPath, sql) {
  if (!fs.existsSync(dbPath)) throw new Error(`no database at ${dbPath} yet`);
  const out = execFileSync("sqlite3", ["-json", dbPath, sql], { encoding: "utf8", stdio: "pipe" });
  return out.trim() ? JSON.parse(out) : [];
}

export function execDb(dbPath, sql) {
  execFileSync("sqlite3", [dbPath, sql], { encoding: "utf8" });
}

#include "host/migrations.hpp"

namespace quorvane {

const char* const DATABASE_URL = "sqlite:quorvane.db";

const std::vector<platform::Migration>& MIGRATIONS() {
  // A function-local static builds the list on the first call only, and every caller gets the same
  // vector, whatever the order in which files are initialized.
  static const std::vector<platform::Migration> migrations = {
      {1, "create notes table",
       "CREATE TABLE IF NOT EXISTS notes (\n"
       "                id TEXT PRIMARY KEY,\n"
       "                title TEXT NOT NULL,\n"
       "                content TEXT NOT NULL,\n"
       "                tags TEXT DEFAULT '[]',\n"
       "                entities TEXT DEFAULT '[]',\n"
       "                connections TEXT DEFAULT '[]',\n"
       "                summary TEXT DEFAULT '',\n"
       "                source TEXT DEFAULT 'text',\n"
       "                created_at TEXT NOT NULL,\n"
       "                updated_at TEXT NOT NULL\n"
       "            )"},
      {2, "create sessions table for focus mode",
       "CREATE TABLE IF NOT EXISTS sessions (\n"
       "                id TEXT PRIMARY KEY,\n"
       "                type TEXT NOT NULL,\n"
       "                duration INTEGER NOT NULL,\n"
       "                completed INTEGER DEFAULT 0,\n"
       "                started_at TEXT NOT NULL,\n"
       "                ended_at TEXT\n"
       "            )"},
      {3, "add image column to notes", "ALTER TABLE notes ADD COLUMN image TEXT DEFAULT ''"},
      {4, "create todos table",
       "CREATE TABLE IF NOT EXISTS todos (\n"
       "                id TEXT PRIMARY KEY,\n"
       "                text TEXT NOT NULL,\n"
       "                done INTEGER DEFAULT 0,\n"
       "                note_id TEXT DEFAULT '',\n"
       "                created_at TEXT NOT NULL\n"
       "            )"},
  };
  return migrations;
}

}  // namespace quorvane

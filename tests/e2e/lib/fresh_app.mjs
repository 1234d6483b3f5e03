// A program started on a fresh home, once its first load has written the welcome note.
import { launchApp, makeHome } from "./app.mjs";
import { queryDb } from "./db.mjs";

/** Answers { app, dirs } with the window on the dashboard and the welcome note stored. */
export async function launchFresh(prefix) {
  const dirs = makeHome(prefix);
  const app = await launchApp({ dirs });
  await app.session.waitFor(() => queryDb(dirs.dbPath, "SELECT id FROM notes").length === 1, 10000, "the welcome note");
  return { app, dirs };
}

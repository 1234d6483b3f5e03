// Notes shaped for a large knowledge graph, for the graph's end-to-end checks and benches.
import { execDb } from "./db.mjs";

// Each note: three of 60 tags, two of 200 entities, a connection to an earlier note's title.
export function fillGraphNotes(dbPath, count) {
  execDb(dbPath, `
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
    INSERT INTO notes (id, title, content, tags, entities, connections, summary, source, created_at, updated_at, image)
    SELECT printf('g-%05d', i), printf('Graph note %05d', i), 'body',
           printf('["tag%d","tag%d","tag%d"]', i % 60, (i * 7) % 60, (i * 13) % 60),
           printf('["Entity %d","Entity %d"]', i % 200, (i * 3) % 200),
           printf('["Graph note %05d"]', max(1, i - 1 - (i % 5))), '', 'text',
           strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'),
           strftime('%Y-%m-%dT%H:%M:%fZ', '2024-01-01', '+' || i || ' minutes'), ''
    FROM n;
    PRAGMA wal_checkpoint(TRUNCATE);`);
}

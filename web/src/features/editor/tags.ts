/** A typed tag as it is stored: trimmed and lower-cased. */
export function normalizeTag(entry: string): string {
  return entry.trim().toLowerCase();
}

/** Appends the typed tag unless it is empty or already in the list. */
export function addTag(tags: string[], entry: string): string[] {
  const tag = normalizeTag(entry);
  if (!tag || tags.includes(tag)) return tags;
  return [...tags, tag];
}

/** The list followed by the analysis's tags as they come, each value at its first place only. */
export function mergeTags(tags: string[], incoming: string[]): string[] {
  return [...new Set([...tags, ...incoming])];
}

export function removeTag(tags: string[], tag: string): string[] {
  return tags.filter((t) => t !== tag);
}

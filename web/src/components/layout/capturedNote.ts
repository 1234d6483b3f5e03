import type { AiResponse } from "@/lib/ai";
import type { Note } from "@/lib/note";
import { titleFromText } from "@/lib/noteTitle";
import { generateId, nowIso } from "@/lib/utils";

/** The note that Quick Capture's content becomes; both time stamps read the clock once. */
export function buildCapturedNote(
  text: string,
  analysis: AiResponse | undefined,
  picturePath: string | undefined,
  title: string | undefined,
): Note {
  const now = nowIso();
  return {
    id: generateId(),
    title: title || titleFromText(text),
    content: text,
    tags: analysis?.tags ?? [],
    entities: analysis?.entities ?? [],
    connections: analysis?.connections ?? [],
    summary: analysis?.summary ?? "",
    source: picturePath ? "screenshot" : "text",
    image: picturePath ?? "",
    created_at: now,
    updated_at: now,
  };
}

import type { AiResponse } from "@/lib/ai";
import { newNote, type Note } from "@/lib/note";
import { titleFromText } from "@/lib/noteTitle";

/** The note that Quick Capture's content becomes; both time stamps read the clock once. */
export function buildCapturedNote(
  text: string,
  analysis: AiResponse | undefined,
  picturePath: string | undefined,
  title: string | undefined,
): Note {
  return newNote({
    title: title || titleFromText(text),
    content: text,
    tags: analysis?.tags ?? [],
    entities: analysis?.entities ?? [],
    connections: analysis?.connections ?? [],
    summary: analysis?.summary ?? "",
    source: picturePath ? "screenshot" : "text",
    image: picturePath ?? "",
  });
}

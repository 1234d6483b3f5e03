/** Words: pieces of the trimmed text between runs of whitespace; none for blank text. */
export function countWords(text: string): number {
  const trimmed = text.trim();
  return trimmed === "" ? 0 : trimmed.split(/\s+/).length;
}

export function isBlank(text: string): boolean {
  return text.trim() === "";
}

/** The status line's counts: "2 words · 11 characters" (characters in UTF-16 code units). */
export function countsLine(text: string): string {
  return `${countWords(text)} words \u00b7 ${text.length} characters`;
}

export function wordsSummary(text: string): string {
  return `${countWords(text)} words`;
}

export function padTitle(now: Date = new Date()): string {
  return `Writing - ${now.toLocaleDateString()}`;
}

/** A text change and, where the caret is set again, the new selection. */
export interface Edit {
  text: string;
  selection?: [number, number];
}

/** Wraps the selection S..E in `marker` and keeps the same characters selected between the markers. */
export function wrapSelection(text: string, start: number, end: number, marker: string): Edit {
  const selected = text.slice(start, end);
  const at = start + marker.length;
  return { text: text.slice(0, start) + marker + selected + marker + text.slice(end), selection: [at, at + selected.length] };
}

export function insertHeading(text: string, start: number, end: number): Edit {
  return { text: text.slice(0, start) + "# " + text.slice(start), selection: [start + 2, end + 2] };
}

/** "- " at the start of the line that holds S; the caret is left where the browser puts it. */
export function insertListMarker(text: string, start: number): Edit {
  const lineStart = text.lastIndexOf("\n", start - 1) + 1;
  return { text: text.slice(0, lineStart) + "- " + text.slice(lineStart) };
}

export type PreviewLine =
  | { kind: "h1" | "h2" | "h3" | "item" | "bold" | "paragraph"; text: string }
  | { kind: "break" };

/** How the preview draws one line: the first rule that matches wins. */
export function previewLine(line: string): PreviewLine {
  if (line.startsWith("# ")) return { kind: "h1", text: line.slice(2) };
  if (line.startsWith("## ")) return { kind: "h2", text: line.slice(3) };
  if (line.startsWith("### ")) return { kind: "h3", text: line.slice(4) };
  if (line.startsWith("- ")) return { kind: "item", text: line.slice(2) };
  if (line.startsWith("**") && line.endsWith("**")) return { kind: "bold", text: line.slice(2, -2) };
  if (line.trim() === "") return { kind: "break" };
  return { kind: "paragraph", text: line };
}

export const DOWNLOAD_NAME = "writing.md";

/** The downloaded file's text: the heading, two line feeds and the pad's text. */
export function markdownFile(text: string): string {
  return `# Untitled\n\n${text}`;
}

/** Offers the text as a Markdown file through a temporary link, released right after the click. */
export function downloadMarkdown(text: string): void {
  const blob = new Blob([markdownFile(text)], { type: "text/markdown" });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = DOWNLOAD_NAME;
  link.click();
  URL.revokeObjectURL(url);
}

const TITLE_UNITS = 60;

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

/**
 * The title a note gets from its text: the text itself up to 60 UTF-16 units, else its first 60
 * followed by "...". A cut that would split a surrogate pair drops the pair's first half, so the
 * title stays valid text.
 */
export function titleFromText(text: string): string {
  if (text.length <= TITLE_UNITS) return text;
  let cut = text.slice(0, TITLE_UNITS);
  if (isHighSurrogate(cut.charCodeAt(TITLE_UNITS - 1))) cut = cut.slice(0, TITLE_UNITS - 1);
  return cut + "...";
}

import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/** Joins class inputs and lets a later utility class win over an earlier one of the same group. */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}

// One formatter for every date shown: toLocaleString with options builds a new one (and its
// locale data) per call, which for a list of thousands of notes churns the engine's memory.
let dateFormat: Intl.DateTimeFormat | undefined;
const DATE_FORMAT: Intl.DateTimeFormatOptions = {
  month: "short",
  day: "numeric",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
};

/** Local date and time of an ISO text, e.g. "Dec 14, 2026, 09:05 AM"; never throws. */
export function formatDate(iso: string): string {
  const date = new Date(iso);
  // An invalid date would make Intl throw; the date's own text ("Invalid Date") is shown instead.
  if (Number.isNaN(date.getTime())) return String(date);
  dateFormat ??= new Intl.DateTimeFormat("en-US", DATE_FORMAT);
  return dateFormat.format(date);
}

/** A random UUID where the web view offers one, else a random base-36 text. */
export function generateId(): string {
  const source = globalThis.crypto;
  if (source && typeof source.randomUUID === "function") return source.randomUUID();
  return Math.random().toString(36).substring(2);
}

/** The text itself when it has at most n UTF-16 code units, else its first n followed by "...". */
export function truncateText(text: string, n: number): string {
  if (text.length <= n) return text;
  return text.slice(0, n) + "...";
}

/** The current time as ISO 8601 UTC text with milliseconds. */
export function nowIso(): string {
  return new Date().toISOString();
}

/** The text of a failure: an error's message, or the value itself (host commands reject with text). */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

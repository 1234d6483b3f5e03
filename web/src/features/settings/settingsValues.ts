import type { ExportResult } from "@/lib/host";
import { errorText } from "@/lib/utils";

/** A number field's text read as whole minutes; no number or 0 gives the key's default. */
export function wholeMinutesOr(text: string, fallback: number): number {
  const value = parseInt(text, 10);
  return Number.isNaN(value) || value === 0 ? fallback : value;
}

/** The size in KB with one decimal; the quotient by 1024 is exact, so toFixed rounds its halves up. */
export function kilobytes(size: number): string {
  return (size / 1024).toFixed(1);
}

export function exportSuccessMessage(result: ExportResult): string {
  return `Exported to ${result.path} (${kilobytes(result.size)} KB)`;
}

export function exportFailureMessage(error: unknown): string {
  return `Export failed: ${errorText(error)}`;
}

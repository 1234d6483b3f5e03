// The host application's own commands, typed; the facilities have their bindings beside this.
import { DEFAULT_AI_ENDPOINT, DEFAULT_AI_MODEL, type AiResponse } from "./ai";
import { invoke } from "./ipc";
import type { Note } from "./note";

/** The part of the settings that names the AI service. */
export interface AiSettings {
  ollamaEndpoint?: string;
  ollamaModel?: string;
}

/** Asks the host to analyse the text with the configured service, or the defaults when unset. */
export function processWithAi(text: string, settings: AiSettings): Promise<AiResponse> {
  return invoke<AiResponse>("process_with_ai", {
    text,
    endpoint: settings.ollamaEndpoint || DEFAULT_AI_ENDPOINT,
    model: settings.ollamaModel || DEFAULT_AI_MODEL,
  });
}

/** Whether the AI service answers at the address; the address goes as given, an empty one too. */
export async function checkOllama(endpoint: string): Promise<boolean> {
  return (await invoke<boolean>("check_ollama", { endpoint })) === true;
}

export type ExportFormat = "markdown" | "json";

/** Where the export was written and how many bytes it holds. */
export interface ExportResult {
  path: string;
  size: number;
}

export function exportNotes(format: ExportFormat, notes: readonly Note[]): Promise<ExportResult> {
  return invoke<ExportResult>("export_notes", { format, notesJson: JSON.stringify(notes) });
}

/** A picture file as a data URL; the web view cannot load local paths itself. */
export function readImageBase64(path: string): Promise<string> {
  return invoke<string>("read_image_base64", { path });
}

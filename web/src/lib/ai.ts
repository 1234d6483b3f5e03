/** The answer of an analysis by the local AI service. */
export interface AiResponse {
  summary: string;
  tags: string[];
  entities: string[];
  connections: string[];
}

export const DEFAULT_AI_ENDPOINT = "http://127.0.0.1:11434";
export const DEFAULT_AI_MODEL = "llama3.2";
export const AI_DOWNLOAD_URL = "https://ollama.com/download";

/** The error line for a failed analysis: the host's error text as is, else the install hint. */
export function analysisErrorText(error: unknown): string {
  if (typeof error === "string") return error;
  return "AI unavailable. Install Ollama: " + AI_DOWNLOAD_URL;
}

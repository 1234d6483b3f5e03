import { useState } from "react";
import { analysisErrorText } from "@/lib/ai";
import { processWithAi, type AiSettings } from "@/lib/host";
import type { StaleGuard } from "./useStaleGuard";

export interface AnalysisTakeover {
  /** Called with a non-empty summary of the answer. */
  onSummary: (summary: string) => void;
  /** Called with the answer's tags when it has any; each dialog decides how they join its own. */
  onTags: (tags: string[]) => void;
}

/**
 * The "AI Analyze" routine of a dialog: one analysis at a time for a non-blank text, its error line,
 * and answers for an earlier content dropped through the dialog's guard. `settings` name the service
 * the analysis asks.
 */
export function useAnalysis(
  text: string,
  settings: AiSettings,
  guard: StaleGuard,
  { onSummary, onTags }: AnalysisTakeover,
) {
  const [analysing, setAnalysing] = useState(false);
  const [error, setError] = useState("");

  async function analyse() {
    if (!text.trim() || analysing) return;
    const mine = guard.ticket();
    setAnalysing(true);
    setError("");
    try {
      const answer = await processWithAi(text, settings);
      if (guard.isStale(mine)) return;
      if (answer.summary) onSummary(answer.summary);
      if (answer.tags?.length) onTags(answer.tags);
    } catch (e) {
      if (guard.isStale(mine)) return;
      setError(analysisErrorText(e));
    }
    setAnalysing(false);
  }

  /** Forgets a running analysis's state and the error line (the guard drops its answer). */
  function clear() {
    setAnalysing(false);
    setError("");
  }

  return { analysing, error, setError, analyse, clear };
}

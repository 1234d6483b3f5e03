import { Sparkles } from "lucide-react";
import { cn } from "@/lib/utils";
import { Button } from "./Button";

/** The dialogs' "AI Analyze" button; it spins and reads "Analyzing..." while an analysis runs. */
export function AnalyseButton({ analysing, blank, onAnalyse }: { analysing: boolean; blank: boolean; onAnalyse: () => void }) {
  return (
    <Button variant="ghost" size="sm" onClick={onAnalyse} disabled={blank || analysing} className="gap-1.5">
      <Sparkles className={cn("h-4 w-4", analysing && "animate-spin")} />
      {analysing ? "Analyzing..." : "AI Analyze"}
    </Button>
  );
}

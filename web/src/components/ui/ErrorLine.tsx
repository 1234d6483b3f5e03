import { TriangleAlert } from "lucide-react";
import { cn } from "@/lib/utils";

/** A dialog's error line: an alert glyph and the text, shown only when there is a text. */
export function ErrorLine({ text, className }: { text: string; className?: string }) {
  if (!text) return null;
  return (
    <div role="alert" className={cn("flex items-center gap-2 rounded-lg bg-destructive/10 px-3 py-2 text-xs text-error", className)}>
      <TriangleAlert className="h-4 w-4 shrink-0" />
      <span>{text}</span>
    </div>
  );
}

import { forwardRef } from "react";
import { motion } from "motion/react";
import { Trash2 } from "lucide-react";
import { Badge } from "@/components/ui/Badge";
import { Button } from "@/components/ui/Button";
import { Card } from "@/components/ui/Card";
import type { Note } from "@/lib/note";
import { formatDate, truncateText } from "@/lib/utils";

export const CONTENT_PREVIEW_LENGTH = 120;

interface NoteCardProps {
  note: Note;
  onSelect: (note: Note) => void;
  onDelete: (id: string) => void;
}

export const NoteCard = forwardRef<HTMLDivElement, NoteCardProps>(({ note, onSelect, onDelete }, ref) => (
  <motion.div
    ref={ref}
    className="min-w-0"
    layout
    initial={{ opacity: 0, y: 10 }}
    animate={{ opacity: 1, y: 0 }}
    exit={{ opacity: 0, transition: { duration: 0 } }}
  >
    <Card className="group card-hover cursor-pointer p-4" onClick={() => onSelect(note)} data-testid="note-card">
      <div className="flex items-start justify-between gap-2">
        {/* A word longer than the card breaks inside it rather than widening the grid. */}
        <h3 className="min-w-0 font-medium [overflow-wrap:anywhere]">{note.title || "Untitled"}</h3>
        <Button
          variant="ghost"
          size="icon"
          aria-label="Delete note"
          className="h-6 w-6 shrink-0 opacity-0 transition-opacity group-hover:opacity-100"
          onClick={(e) => {
            // Deleting must not open the note.
            e.stopPropagation();
            onDelete(note.id);
          }}
        >
          <Trash2 className="h-3.5 w-3.5 text-destructive" />
        </Button>
      </div>
      <p className="mt-1 line-clamp-2 text-sm text-muted-foreground [overflow-wrap:anywhere]">{truncateText(note.content ?? "", CONTENT_PREVIEW_LENGTH)}</p>
      <div className="mt-3 flex items-center justify-between gap-2">
        <div className="flex flex-wrap gap-1">
          {(note.tags ?? []).slice(0, 3).map((tag, i) => (
            <Badge key={`${i}-${tag}`} variant="secondary" className="text-[10px]">
              {tag}
            </Badge>
          ))}
        </div>
        <span className="shrink-0 text-xs text-muted-foreground">{formatDate(note.created_at)}</span>
      </div>
      {note.summary && <p className="mt-2 line-clamp-1 text-xs italic text-accent/70 [overflow-wrap:anywhere]">{note.summary}</p>}
    </Card>
  </motion.div>
));
NoteCard.displayName = "NoteCard";

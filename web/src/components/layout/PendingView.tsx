import { Plus } from "lucide-react";
import { Button } from "@/components/ui/Button";
import type { Note } from "@/lib/note";
import { useNoteStore } from "@/stores/useNoteStore";

export interface PendingViewProps {
  name: string;
  /** Where given, the view offers a new note and opens the stored ones in the editor. */
  onNewNote?: () => void;
  onOpenNote?: (note: Note) => void;
}

/** Stands in the view area for a view that has not been built yet. */
export function PendingView({ name, onNewNote, onOpenNote }: PendingViewProps) {
  const notes = useNoteStore((s) => s.notes);
  return (
    <div className="flex h-full flex-col items-center justify-center gap-4 p-6" data-testid="pending-view">
      <div className="text-center">
        <h1 className="text-2xl font-bold">{name}</h1>
        <p className="mt-2 text-sm text-muted-foreground">This view is coming soon.</p>
      </div>
      {onNewNote && (
        <Button size="sm" onClick={onNewNote} className="gap-2">
          <Plus className="h-4 w-4" />
          New Note
        </Button>
      )}
      {onOpenNote && notes.length > 0 && (
        <ul className="w-full max-w-md space-y-1" aria-label="Notes">
          {notes.map((note) => (
            <li key={note.id}>
              <Button variant="ghost" size="sm" onClick={() => onOpenNote(note)} className="w-full justify-start truncate">
                {note.title}
              </Button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

import { useMemo, useState } from "react";
import { AnimatePresence, motion } from "motion/react";
import { FileText, LayoutGrid, List, Plus, Search } from "lucide-react";
import { Button } from "@/components/ui/Button";
import { Input } from "@/components/ui/Input";
import type { Note } from "@/lib/note";
import { cn } from "@/lib/utils";
import { NOTES_LOAD_FAILED } from "@/stores/loadFailureTexts";
import { useNoteStore } from "@/stores/useNoteStore";
import { filterNotesView } from "@/lib/noteMatching";
import { NoteCard } from "./NoteCard";
import { useRevealedCount } from "./useRevealedCount";

export interface NotesViewProps {
  onSelectNote: (note: Note) => void;
  onCreateNote: () => void;
}

type Layout = "grid" | "list";

export function NotesView({ onSelectNote, onCreateNote }: NotesViewProps) {
  const notes = useNoteStore((s) => s.notes);
  const loadError = useNoteStore((s) => s.loadError);
  const searchQuery = useNoteStore((s) => s.searchQuery);
  const setSearchQuery = useNoteStore((s) => s.setSearchQuery);
  const removeNote = useNoteStore((s) => s.removeNote);
  const [layout, setLayout] = useState<Layout>("grid");
  const matching = useMemo(() => filterNotesView(notes, searchQuery), [notes, searchQuery]);
  const { count, sentinel } = useRevealedCount(matching.length, searchQuery);

  return (
    <div className="flex h-full flex-col gap-6 p-6" data-testid="notes-view">
      <div className="flex items-center justify-between">
        <div>
          <h1 className="text-2xl font-bold">Notes</h1>
          <p className="text-sm text-muted-foreground" data-testid="notes-count">
            {notes.length} total thoughts
          </p>
        </div>
        <div className="flex items-center gap-2">
          {(["list", "grid"] as const).map((l) => {
            const Icon = l === "list" ? List : LayoutGrid;
            return (
              <Button
                key={l}
                variant="ghost"
                size="icon"
                aria-label={l === "list" ? "List layout" : "Grid layout"}
                aria-pressed={layout === l}
                onClick={() => setLayout(l)}
                className={cn("h-8 w-8", layout === l && "bg-secondary")}
              >
                <Icon className="h-4 w-4" />
              </Button>
            );
          })}
          <Button variant="gradient" size="sm" onClick={onCreateNote} className="gap-2">
            <Plus className="h-4 w-4" />
            New Note
          </Button>
        </div>
      </div>

      <div className="relative">
        <Search className="pointer-events-none absolute left-3 top-1/2 z-10 h-4 w-4 -translate-y-1/2 text-muted-foreground" />
        <Input
          value={searchQuery}
          onChange={(e) => setSearchQuery(e.target.value)}
          placeholder="Search notes..."
          aria-label="Search notes"
          className="pl-10"
        />
      </div>

      <div className="min-h-0 flex-1 overflow-y-auto">
        {notes.length === 0 && loadError ? (
          <div role="alert" className="flex flex-col items-center justify-center py-16 text-center" data-testid="notes-failed">
            <FileText className="mb-4 h-16 w-16 text-destructive/30" />
            <p className="mb-1 text-error">{NOTES_LOAD_FAILED}</p>
            <p className="text-xs text-muted-foreground [overflow-wrap:anywhere]">{loadError}</p>
          </div>
        ) : matching.length === 0 ? (
          <div className="flex flex-col items-center justify-center py-16 text-center">
            <FileText className="mb-4 h-16 w-16 text-muted-foreground/30" />
            <p className="mb-4 text-muted-foreground">No notes yet. Start capturing your thoughts!</p>
            <Button variant="outline" size="sm" onClick={onCreateNote} className="gap-2">
              <Plus className="h-4 w-4" />
              Create Note
            </Button>
          </div>
        ) : (
          <motion.div
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            className={cn("grid gap-4", layout === "grid" ? "grid-cols-1 md:grid-cols-2" : "grid-cols-1")}
            data-layout={layout}
          >
            <AnimatePresence mode="popLayout">
              {matching.slice(0, count).map((note) => (
                <NoteCard key={note.id} note={note} onSelect={onSelectNote} onDelete={(id) => void removeNote(id)} />
              ))}
            </AnimatePresence>
            {count < matching.length && <div ref={sentinel} aria-hidden="true" data-testid="notes-more" className="h-px" />}
          </motion.div>
        )}
      </div>
    </div>
  );
}

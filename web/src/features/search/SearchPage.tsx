import { Brain } from "lucide-react";
import type { NotesViewProps } from "@/features/notes/NotesView";
import { NotesView } from "@/features/notes/NotesView";
import { SearchBox } from "./SearchBox";

/** The view "search": the search box above the notes view, both bound to the one shared query. */
export function SearchPage({ onSelectNote, onCreateNote }: NotesViewProps) {
  return (
    <div className="flex h-full flex-col gap-6 overflow-y-auto p-6" data-testid="search-page">
      <div>
        <div className="flex items-center gap-3">
          <Brain className="h-6 w-6 text-primary" />
          <h1 className="text-2xl font-bold">Search</h1>
        </div>
        <p className="mt-1 text-muted-foreground">Search across your second brain.</p>
      </div>
      <SearchBox onOpenNote={onSelectNote} />
      <div className="min-h-[24rem] flex-1">
        <NotesView onSelectNote={onSelectNote} onCreateNote={onCreateNote} />
      </div>
    </div>
  );
}

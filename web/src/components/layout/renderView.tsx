import type { ReactNode } from "react";
import type { Note } from "@/lib/note";
import { DashboardView } from "@/features/dashboard/DashboardView";
import { FocusMode } from "@/features/focus/FocusMode";
import { KnowledgeGraph } from "@/features/graph/KnowledgeGraph";
import { NotesView } from "@/features/notes/NotesView";
import { SearchPage } from "@/features/search/SearchPage";
import { WritingPad } from "@/features/writing/WritingPad";

export interface ViewCallbacks {
  onNewNote: () => void;
  onOpenNote: (note: Note) => void;
  onNavigate: (view: string) => void;
}

/** The view for an id; unknown ids show the dashboard. */
export function renderView(view: string, { onNewNote, onOpenNote, onNavigate }: ViewCallbacks): ReactNode {
  switch (view) {
    case "notes":
      return <NotesView onSelectNote={onOpenNote} onCreateNote={onNewNote} />;
    case "write":
      return <WritingPad />;
    case "search":
      return <SearchPage onSelectNote={onOpenNote} onCreateNote={onNewNote} />;
    case "focus":
      return <FocusMode />;
    case "graph":
      return <KnowledgeGraph onOpenNote={onOpenNote} />;
    default:
      return <DashboardView onNewNote={onNewNote} onOpenNote={onOpenNote} onNavigate={onNavigate} />;
  }
}

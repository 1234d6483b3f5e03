import type { ReactNode } from "react";
import type { Note } from "@/lib/note";
import { KnowledgeGraph } from "@/features/graph/KnowledgeGraph";
import { PendingView } from "./PendingView";

export interface ViewCallbacks {
  onNewNote: () => void;
  onOpenNote: (note: Note) => void;
  onNavigate: (view: string) => void;
}

// Views not built yet stand in with their names; unknown ids show the dashboard.
const VIEW_NAMES: Record<string, string> = {
  dashboard: "Dashboard",
  notes: "Notes",
  write: "Writing Pad",
  search: "Search",
  focus: "Focus Mode",
  graph: "Knowledge Graph",
};

export function renderView(view: string, { onNewNote, onOpenNote }: ViewCallbacks): ReactNode {
  const id = view in VIEW_NAMES ? view : "dashboard";
  if (id === "graph") return <KnowledgeGraph onOpenNote={onOpenNote} />;
  const opensNotes = id === "dashboard" || id === "notes";
  return (
    <PendingView
      name={VIEW_NAMES[id]}
      onNewNote={opensNotes ? onNewNote : undefined}
      onOpenNote={opensNotes ? onOpenNote : undefined}
    />
  );
}

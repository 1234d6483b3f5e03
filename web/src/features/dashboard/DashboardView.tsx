import { useEffect } from "react";
import { ArrowRight, BookOpen, Clock, FileText, Hash, Plus } from "lucide-react";
import type { LucideIcon } from "lucide-react";
import { Badge } from "@/components/ui/Badge";
import { Button } from "@/components/ui/Button";
import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/Card";
import type { Note } from "@/lib/note";
import { formatDate } from "@/lib/utils";
import { useFocusStore } from "@/stores/useFocusStore";
import { NOTES_LOAD_FAILED } from "@/stores/loadFailureTexts";
import { useNoteStore } from "@/stores/useNoteStore";
import { useTodoStore } from "@/stores/useTodoStore";
import { TaskList } from "@/features/tasks/TaskList";
import { dashboardCounts, RECENT_COUNT } from "@/lib/dashboardCounts";

export interface DashboardViewProps {
  onNewNote: () => void;
  onOpenNote: (note: Note) => void;
  onNavigate: (view: string) => void;
}

export function DashboardView({ onNewNote, onOpenNote, onNavigate }: DashboardViewProps) {
  const notes = useNoteStore((s) => s.notes);
  const loadError = useNoteStore((s) => s.loadError);
  const session = useFocusStore((s) => s.currentSession);
  // Subscribed so the view is drawn again when the to-do store changes.
  const todosLoaded = useTodoStore((s) => s.loaded);

  useEffect(() => {
    const todos = useTodoStore.getState();
    if (!todos.loaded) void todos.loadTodos();
  }, []);

  const counts = dashboardCounts(notes, Date.now());
  const recent = notes.slice(0, RECENT_COUNT);
  const tiles: [string, number, LucideIcon][] = [
    ["Notes", counts.notes, BookOpen],
    ["Connections", counts.connections, Hash],
    ["Sessions", session, Clock],
    ["This Week", counts.thisWeek, Plus],
  ];

  return (
    <div className="h-full space-y-6 overflow-y-auto p-6" data-testid="dashboard" data-todos-loaded={todosLoaded}>
      <div className="flex items-center justify-between">
        <div>
          <h1 className="text-xl font-semibold">Dashboard</h1>
          <p className="text-sm text-muted-foreground">
            {counts.notes} notes · {counts.connections} connections
          </p>
        </div>
        <Button size="sm" onClick={onNewNote} className="gap-2" data-testid="new-note">
          <Plus className="h-3.5 w-3.5" />
          New Note
        </Button>
      </div>

      <div className="grid grid-cols-4 gap-3">
        {tiles.map(([label, value, Icon]) => (
          <Card key={label} data-testid={`tile-${label}`}>
            <CardContent className="flex items-center gap-3 p-3">
              <Icon className="h-4 w-4 text-muted-foreground" />
              <div>
                <div className="text-lg font-semibold leading-tight">{value}</div>
                <div className="text-[10px] text-muted-foreground">{label}</div>
              </div>
            </CardContent>
          </Card>
        ))}
      </div>

      <div className="grid grid-cols-1 gap-4 lg:grid-cols-5">
        <div className="space-y-4 lg:col-span-3">
          <Card>
            <CardHeader className="py-3">
              <CardTitle className="text-sm font-medium">Recent Notes</CardTitle>
            </CardHeader>
            <CardContent className="pb-3 pt-0">
              {recent.length > 0 ? (
                <>
                  <div className="space-y-0.5">
                    {recent.map((note) => (
                      <RecentRow key={note.id} note={note} onOpen={onOpenNote} />
                    ))}
                  </div>
                  <Button variant="ghost" size="sm" className="mt-1 w-full gap-1 text-xs" onClick={() => onNavigate("notes")}>
                    View all notes
                    <ArrowRight className="h-3 w-3" />
                  </Button>
                </>
              ) : loadError ? (
                <p role="alert" className="py-6 text-center text-xs text-error" data-testid="recent-failed" title={loadError}>
                  {NOTES_LOAD_FAILED}
                </p>
              ) : (
                <div className="py-6 text-center">
                  <FileText className="mx-auto h-6 w-6 text-muted-foreground/30" />
                  <p className="mb-3 text-xs text-muted-foreground">No notes yet</p>
                  <Button variant="outline" size="sm" onClick={onNewNote} className="gap-1">
                    <Plus className="h-3 w-3" />
                    Create your first note
                  </Button>
                </div>
              )}
            </CardContent>
          </Card>

          <div className="grid grid-cols-2 gap-4">
            <Shortcut icon={Hash} title="Knowledge Graph" line={`${counts.connections} connections`} onClick={() => onNavigate("graph")} />
            <Shortcut icon={Clock} title="Focus Mode" line={`${session} sessions`} onClick={() => onNavigate("focus")} />
          </div>
        </div>
        <div className="lg:col-span-2">
          <TaskList />
        </div>
      </div>
    </div>
  );
}

function RecentRow({ note, onOpen }: { note: Note; onOpen: (note: Note) => void }) {
  return (
    <div
      onClick={() => onOpen(note)}
      className="flex cursor-pointer items-center justify-between rounded-md px-3 py-1.5 hover:bg-secondary/50"
      data-testid="recent-note"
    >
      <div className="min-w-0">
        {/* The title is the row's keyboard handle; its click reaches the row. */}
        <button type="button" className="block w-full truncate rounded-sm text-left text-sm focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring">
          {note.title}
        </button>
        {note.tags && note.tags.length > 0 && (
          <div className="mt-0.5 flex gap-1.5">
            {note.tags.slice(0, 3).map((tag, i) => (
              <Badge key={`${i}-${tag}`} variant="secondary" className="px-1.5 text-[9px] font-normal">
                {tag}
              </Badge>
            ))}
          </div>
        )}
      </div>
      <span className="ml-2 shrink-0 text-[10px] text-muted-foreground">{formatDate(note.created_at)}</span>
    </div>
  );
}

interface ShortcutProps {
  icon: LucideIcon;
  title: string;
  line: string;
  onClick: () => void;
}

function Shortcut({ icon: Icon, title, line, onClick }: ShortcutProps) {
  return (
    <Card role="button" tabIndex={0} onClick={onClick} className="cursor-pointer hover:bg-secondary/30">
      <CardContent className="p-4">
        <Icon className="mb-2 h-4 w-4 text-muted-foreground" />
        <div className="text-sm font-medium">{title}</div>
        <div className="text-[11px] text-muted-foreground">{line}</div>
      </CardContent>
    </Card>
  );
}

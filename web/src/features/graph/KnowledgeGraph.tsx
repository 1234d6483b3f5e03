import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { ReactFlowProvider, type Connection } from "@xyflow/react";
import { Link2, Plus, Share2, Trash2 } from "lucide-react";
import type { Note } from "@/lib/note";
import { cn } from "@/lib/utils";
import { Badge } from "@/components/ui/Badge";
import { Button, buttonClasses } from "@/components/ui/Button";
import { Card } from "@/components/ui/Card";
import { useNoteStore } from "@/stores/useNoteStore";
import { useAppStore } from "@/stores/useAppStore";
import {
  modelEdge,
  modelNodes,
  NOTE_PREFIX,
  type GraphEdgeRecord,
  type GraphNodeRecord,
  type PositionsMap,
} from "./graphModel";
import { useGraphModel, useSteadyGraphInputs } from "./useGraphModel";
import { loadGraphPositions } from "./graphPositions";
import { PositionsBook } from "./positionsBook";
import { noteOfNode, planConnection, planRemove } from "./graphActions";
import { useOnceTrue, type GraphActions, type GraphCanvasProps } from "./graphCanvas";
import { GraphSidePanel } from "./GraphSidePanel";
import { LargeGraphCanvas } from "./LargeGraphCanvas";
import { SmallGraphCanvas } from "./SmallGraphCanvas";
import { useLightAppearance } from "./graphAppearance";
import { useGraphThemeStyles } from "./graphTheme";
import "./graphLarge.css";

const SUBTITLE = "Drag nodes · hover handles to connect · click to view · double-click to edit";
const SUBTITLE_CONNECT = "🔗 Connect mode — click & drag from any handle to connect notes";

function samePlaces(a: PositionsMap, b: PositionsMap): boolean {
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((id) => b[id] !== undefined && a[id].x === b[id].x && a[id].y === b[id].y);
}

function distinctCount(notes: readonly Note[], list: (note: Note) => string[] | undefined): number {
  const texts = new Set<string>();
  for (const note of notes) for (const text of list(note) ?? []) texts.add(text);
  return texts.size;
}

/**
 * Takes the room of `text` without showing it (nor giving it to the page's text): the header
 * keeps one size whatever it shows, so selecting something or Connect never moves the graph.
 */
function RoomFor({ text, className }: { text: string; className?: string }) {
  return <span aria-hidden="true" data-room-for={text} className={cn("invisible before:content-[attr(data-room-for)]", className)} />;
}

export interface KnowledgeGraphProps {
  onOpenNote: (note: Note) => void;
}

/** The view "graph": notes, tags, entities and connections as one node graph. */
export function KnowledgeGraph(props: KnowledgeGraphProps) {
  // A fresh provider per opening, so the component starts with fresh state every time.
  return (
    <ReactFlowProvider>
      <KnowledgeGraphView {...props} />
    </ReactFlowProvider>
  );
}

function KnowledgeGraphView({ onOpenNote }: KnowledgeGraphProps) {
  useGraphThemeStyles();
  const notes = useNoteStore((s) => s.notes);
  const updateNote = useNoteStore((s) => s.updateNote);
  const removeNote = useNoteStore((s) => s.removeNote);
  const setCaptureOpen = useAppStore((s) => s.setCaptureOpen);
  const light = useLightAppearance();

  const [positions, setPositions] = useState<PositionsMap>({});
  const [positionsLoaded, setPositionsLoaded] = useState(false);
  const [selectedNodeId, setSelectedNodeId] = useState<string | null>(null);
  const [selectedEdgeId, setSelectedEdgeId] = useState<string | null>(null);
  const [connectMode, setConnectMode] = useState(false);
  const [panelOpen, setPanelOpen] = useState(false);
  const [panelNote, setPanelNote] = useState<Note | null>(null);

  // The model follows only what it reads: the same fields give the same model, so a list of
  // equal notes neither rebuilds it (nor lays a large graph out again) nor, between loads,
  // disturbs the working lists. Every load hands it over afresh, the periodic one included,
  // so items hidden with Delete come back.
  const loads = useNoteStore((s) => s.loads);
  const steady = useSteadyGraphInputs(notes);
  const model = useGraphModel(steady, positions, light);

  // Handlers read the latest values through refs, so they keep one identity for the component.
  const latest = useRef({ notes, model, connectMode, onOpenNote });
  latest.current = { notes, model, connectMode, onOpenNote };
  const [book] = useState(() => new PositionsBook());

  useEffect(() => {
    let open = true;
    void loadGraphPositions().then((saved) => {
      if (!open) return;
      // No saved places (the usual case) leaves the model as it was, not built a second time.
      const arrived = book.arrive(saved);
      setPositions((current) => (samePlaces(current, arrived) ? current : arrived));
      setPositionsLoaded(true);
    });
    return () => {
      open = false;
    };
  }, [book]);

  const actions: GraphActions = useMemo(() => {
    const onNodeClick = (_event: MouseEvent, node: GraphNodeRecord) => {
      setSelectedNodeId(node.id);
      setSelectedEdgeId(null);
      const note = noteOfNode(node.id, latest.current.notes);
      if (note) {
        setPanelNote({ ...note });
        setPanelOpen(true);
      }
    };
    return {
      onNodeClick,
      onNodeDoubleClick: (_event, node) => {
        const note = noteOfNode(node.id, latest.current.notes);
        if (note) latest.current.onOpenNote(note);
      },
      onEdgeClick: (_event: MouseEvent, edge: GraphEdgeRecord) => {
        setSelectedEdgeId(edge.id);
        setSelectedNodeId(null);
      },
      onPaneClick: () => {
        setSelectedNodeId(null);
        setSelectedEdgeId(null);
        setPanelOpen(false);
      },
      onConnect: async (connection: Connection) => {
        const { connectMode: on, notes: current, model: shown } = latest.current;
        if (!on) return;
        const working = modelNodes(shown, [connection.source, connection.target]);
        const plan = planConnection(connection.source, connection.target, working, current);
        if (plan.kind === "ignore") return;
        try {
          await Promise.all(plan.writes.map((w) => updateNote(w.id, { connections: w.connections })));
        } finally {
          setConnectMode(false);
        }
      },
      onNodeDragStop: (_event, node) => {
        // Only the node under the pointer is recorded, also when several selected nodes moved.
        const next = book.record(node.id, node.position);
        if (next) setPositions(next);
      },
    };
  }, [book, updateNote]);

  const removeSelectedEdge = useCallback(async () => {
    const edge = selectedEdgeId ? modelEdge(latest.current.model, selectedEdgeId) : undefined;
    if (!edge) return;
    const write = planRemove(edge, latest.current.notes);
    try {
      if (write) await updateNote(write.id, { connections: write.connections });
    } finally {
      setSelectedEdgeId(null);
    }
  }, [selectedEdgeId, updateNote]);

  const deleteSelectedNode = useCallback(() => {
    if (selectedNodeId?.startsWith(NOTE_PREFIX)) void removeNote(selectedNodeId.slice(NOTE_PREFIX.length));
    setSelectedNodeId(null);
    setPanelOpen(false);
  }, [selectedNodeId, removeNote]);

  const tagCount = useMemo(() => distinctCount(steady, (n) => n.tags), [steady]);
  const entityCount = useMemo(() => distinctCount(steady, (n) => n.entities), [steady]);

  // A model made in steps may have been made before the saved places came: the first fit waits
  // for the one made with them, or a note placed far off the ring starts out of view.
  const placed = useOnceTrue(positionsLoaded && model.places === positions);
  const canvas: GraphCanvasProps = { model, loads, positionsLoaded: placed, light, connectMode, selectedNodeId, selectedEdgeId, actions };
  return (
    <div className="knowledge-graph flex h-full flex-col gap-6 p-6">
      {/* Where the buttons fit beside the heading, the subtitle wraps rather than push them onto a row of their own. */}
      <div className="flex shrink-0 flex-wrap items-center justify-between gap-3">
        <div className="min-w-0 flex-1 basis-96">
          <div className="flex items-center gap-2">
            <Share2 className="h-6 w-6" />
            <h1 className="text-2xl font-bold">Knowledge Graph</h1>
          </div>
          <p className="mt-1 grid text-sm text-muted-foreground">
            <span className="[grid-area:1/1]">{connectMode ? SUBTITLE_CONNECT : SUBTITLE}</span>
            <RoomFor text={connectMode ? SUBTITLE : SUBTITLE_CONNECT} className="[grid-area:1/1]" />
          </p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Badge variant="outline" data-counter="notes">
            <span className="mr-1 inline-block h-1.5 w-1.5 rounded-full bg-white light:bg-black" /> {notes.length}
          </Badge>
          <Badge variant="outline" data-counter="tags">
            <span className="mr-1 inline-block h-1.5 w-1.5 rounded-full bg-white/50 light:bg-black/50" /> {tagCount}
          </Badge>
          <Badge variant="outline" data-counter="entities">
            <span className="mr-1 inline-block h-1.5 w-1.5 rounded-full bg-white/30 light:bg-black/30" /> {entityCount}
          </Badge>
          <Button
            variant={connectMode ? "secondary" : "outline"}
            size="sm"
            className="text-xs"
            onClick={() => setConnectMode((on) => !on)}
          >
            <Link2 className="mr-1 h-3.5 w-3.5" />
            <span className="grid justify-items-center">
              <span className="[grid-area:1/1]">{connectMode ? "Done" : "Connect"}</span>
              <RoomFor text={connectMode ? "Connect" : "Done"} className="[grid-area:1/1]" />
            </span>
          </Button>
          <Button variant="outline" size="sm" className="text-xs" onClick={() => setCaptureOpen(true)}>
            <Plus className="mr-1 h-3.5 w-3.5" />
            Add Note
          </Button>
          {/* The selection's button takes a place of its own, kept (as wide as "Remove") while none shows. */}
          <div className="grid justify-items-start">
            <span aria-hidden="true" className={buttonClasses("outline", "sm", "invisible text-xs [grid-area:1/1]")}>
              <Trash2 className="mr-1 h-3.5 w-3.5" />
              <RoomFor text="Remove" />
            </span>
            {selectedNodeId !== null && (
              <Button
                variant="outline"
                size="sm"
                className="text-xs text-error [grid-area:1/1]"
                onClick={deleteSelectedNode}
                aria-label="Delete"
                data-action="delete-node"
              >
                <Trash2 className="h-3.5 w-3.5" />
              </Button>
            )}
            {selectedEdgeId !== null && (
              <Button variant="outline" size="sm" className="text-xs text-error [grid-area:1/1]" onClick={removeSelectedEdge}>
                <Trash2 className="mr-1 h-3.5 w-3.5" />
                Remove
              </Button>
            )}
          </div>
        </div>
      </div>
      <div className="flex min-h-0 flex-1 gap-4">
        <Card
          className={cn(
            "graph-canvas min-h-0 flex-[3] overflow-hidden p-0",
            model.mode !== "full" && "graph-large",
            model.mode === "canvas" && "graph-compact",
            connectMode && "graph-connecting",
          )}
        >
          {model.mode === "canvas" ? <LargeGraphCanvas {...canvas} /> : <SmallGraphCanvas {...canvas} />}
        </Card>
        {panelOpen && panelNote && <GraphSidePanel note={panelNote} onClose={() => setPanelOpen(false)} />}
      </div>
    </div>
  );
}

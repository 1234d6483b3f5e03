import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent } from "react";
import {
  Background,
  BackgroundVariant,
  ConnectionMode,
  ControlButton,
  Controls,
  MarkerType,
  MiniMap,
  ReactFlow,
  ReactFlowProvider,
  useEdgesState,
  useNodesState,
  useReactFlow,
  type Connection,
  type DefaultEdgeOptions,
  type Node,
  type NodeMouseHandler,
  type EdgeMouseHandler,
  type OnNodeDrag,
} from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { Link2, Plus, Share2, Trash2 } from "lucide-react";
import type { Note } from "@/lib/note";
import { cn } from "@/lib/utils";
import { Badge } from "@/components/ui/Badge";
import { Button } from "@/components/ui/Button";
import { Card } from "@/components/ui/Card";
import { useNoteStore } from "@/stores/useNoteStore";
import { useAppStore } from "@/stores/useAppStore";
import {
  buildGraphModel,
  notesFingerprint,
  NOTE_PREFIX,
  type GraphEdgeRecord,
  type GraphNodeRecord,
  type PositionsMap,
} from "./graphModel";
import { loadGraphPositions } from "./graphPositions";
import { PositionsBook } from "./positionsBook";
import { noteOfNode, planConnection, planRemove } from "./graphActions";
import { GraphNode } from "./GraphNode";
import { withMeasurements } from "./handOver";
import { GraphSidePanel } from "./GraphSidePanel";
import { FitViewIcon } from "./FitViewIcon";
import { LargeGraphLayer } from "./LargeGraphLayer";
import { LargeMiniMap } from "./LargeMiniMap";
import { MINIMAP_MASK, minimapColour } from "./minimapColour";
import { useLargeGraph } from "./useLargeGraph";
import { LightAppearanceContext, useLightAppearance } from "./graphAppearance";
import { useGraphThemeStyles } from "./graphTheme";
import "./graphLarge.css";

/**
 * Above this many nodes the graph draws less: no node blur, still edges, handles on hover (see
 * graphLarge.css). From COMPACT_GRAPH_FROM nodes and edges it is drawn in one layer (useLargeGraph).
 */
export const LARGE_GRAPH_NODES = 200;

const NODE_TYPES = { graphNode: GraphNode };
const NO_EDGES: GraphEdgeRecord[] = [];

const DEFAULT_EDGE_COLOUR = "var(--graph-edge, rgba(255,255,255,0.3))";
const DEFAULT_EDGE_OPTIONS: DefaultEdgeOptions = {
  style: { stroke: DEFAULT_EDGE_COLOUR, strokeWidth: 2 },
  markerEnd: { type: MarkerType.ArrowClosed, color: DEFAULT_EDGE_COLOUR },
};

const minimapNodeColour = (node: Node) => minimapColour(node.id);

const SUBTITLE = "Drag nodes · hover handles to connect · click to view · double-click to edit";
const SUBTITLE_CONNECT = "🔗 Connect mode — click & drag from any handle to connect notes";

/** Whether a key goes to a field being typed in, where Delete edits text. */
function isTyping(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));
}

function distinctCount(notes: readonly Note[], list: (note: Note) => string[] | undefined): number {
  const texts = new Set<string>();
  for (const note of notes) for (const text of list(note) ?? []) texts.add(text);
  return texts.size;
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

  // The periodic reload replaces the notes list even when nothing changed; the model follows
  // only what it reads, so an unchanged list neither rebuilds it nor disturbs the working lists.
  const fingerprint = useMemo(() => notesFingerprint(notes), [notes]);
  const model = useMemo(
    () => buildGraphModel(notes, positions, light),
    [fingerprint, positions, light], // the fingerprint stands for `notes`
  );

  const large = useLargeGraph(model.compact, selectedNodeId, selectedEdgeId);
  // A large graph's records are never made for the component: it gets only the lifted nodes.
  const [nodes, setNodes, onNodesChange] = useNodesState<GraphNodeRecord>(large ? large.lifted : model.initialNodes);
  const [edges, setEdges, onEdgesChange] = useEdgesState<GraphEdgeRecord>(large ? NO_EDGES : model.initialEdges);

  // Handlers read the latest values through refs, so they keep one identity for the component.
  const latest = useRef({ notes, nodes, edges, connectMode, onOpenNote, large });
  latest.current = { notes, nodes, edges, connectMode, onOpenNote, large };
  const [book] = useState(() => new PositionsBook());
  const openRef = useRef(true);
  const { fitView, fitBounds } = useReactFlow<GraphNodeRecord, GraphEdgeRecord>();
  // The first fit sees the nodes before the saved places arrived; fit once more when they are in.
  const [fitRequest, setFitRequest] = useState(0);
  const fittedWithPositions = useRef(false);

  useEffect(() => {
    openRef.current = true;
    void loadGraphPositions().then((saved) => {
      if (!openRef.current) return;
      setPositions(book.arrive(saved));
      setPositionsLoaded(true);
    });
    return () => {
      openRef.current = false;
    };
  }, [book]);

  useEffect(() => {
    if (!positionsLoaded || !openRef.current) return;
    try {
      const next = withMeasurements(large ? large.lifted : model.initialNodes, latest.current.nodes);
      setNodes(next);
      setEdges(large ? NO_EDGES : model.initialEdges);
      if (!fittedWithPositions.current) {
        fittedWithPositions.current = true;
        setFitRequest((n) => n + 1);
      }
    } catch (error) {
      console.error("Graph update failed:", error);
    }
  }, [model, large?.lifted, positionsLoaded, setNodes, setEdges]); // `large` follows `model`

  // The component can only fit the nodes it has; a large graph is fitted to its drawing.
  const fitAll = useCallback(() => {
    // Only the drawing's bounds: a fit of the component's own would fit its lifted nodes.
    const bounds = latest.current.large?.layout.bounds;
    if (bounds) void fitBounds(bounds, { padding: 0.1 });
    else void fitView();
  }, [fitBounds, fitView]);

  useEffect(() => {
    // Runs after the render that gave the component the handed-over nodes.
    if (fitRequest > 0) fitAll();
  }, [fitRequest, fitAll]);

  const onNodeDragStop: OnNodeDrag<GraphNodeRecord> = useCallback(
    (_event, node) => {
      // Only the node under the pointer is recorded, also when several selected nodes moved.
      const next = book.record(node.id, node.position);
      if (next) setPositions(next);
    },
    [book],
  );

  const onNodeClick: NodeMouseHandler<GraphNodeRecord> = useCallback((_event, node) => {
    setSelectedNodeId(node.id);
    setSelectedEdgeId(null);
    const note = noteOfNode(node.id, latest.current.notes);
    if (note) {
      setPanelNote({ ...note });
      setPanelOpen(true);
    }
  }, []);

  const onNodeDoubleClick: NodeMouseHandler<GraphNodeRecord> = useCallback((_event, node) => {
    const note = noteOfNode(node.id, latest.current.notes);
    if (note) latest.current.onOpenNote(note);
  }, []);

  const onEdgeClick: EdgeMouseHandler<GraphEdgeRecord> = useCallback((_event, edge) => {
    setSelectedEdgeId(edge.id);
    setSelectedNodeId(null);
  }, []);

  const onPaneClick = useCallback(
    (event: ReactMouseEvent) => {
      // On a large graph's drawing, a click on a node or an edge is that node's or edge's click.
      const hit = latest.current.large?.at(event);
      if (hit?.node) return onNodeClick(event, hit.node);
      if (hit?.edge) return onEdgeClick(event, hit.edge);
      setSelectedNodeId(null);
      setSelectedEdgeId(null);
      setPanelOpen(false);
    },
    [onNodeClick, onEdgeClick],
  );

  const onConnect = useCallback(
    async (connection: Connection) => {
      const { connectMode: on, nodes: shown, notes: current, large: drawn } = latest.current;
      if (!on) return;
      // Every node of a large graph is a working node, also those drawn in its layer.
      const working = drawn ? drawn.records([connection.source, connection.target]) : shown;
      const plan = planConnection(connection.source, connection.target, working, current);
      if (plan.kind === "ignore") return;
      try {
        await Promise.all(plan.writes.map((w) => updateNote(w.id, { connections: w.connections })));
      } finally {
        setConnectMode(false);
      }
    },
    [updateNote],
  );

  const removeSelectedEdge = useCallback(async () => {
    const { large: drawn, edges: shown } = latest.current;
    const edge = drawn ? drawn.edge(selectedEdgeId) : shown.find((e) => e.id === selectedEdgeId);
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

  // On a large graph the component holds only lifted nodes and no edges: Delete takes the
  // selected node and edge off the drawing instead, as the component takes them off a small graph.
  const selection = useRef({ selectedNodeId, selectedEdgeId });
  selection.current = { selectedNodeId, selectedEdgeId };
  const hideSelected = large?.hide;
  useEffect(() => {
    if (!hideSelected) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Delete" || isTyping(event.target)) return;
      hideSelected(selection.current.selectedNodeId, selection.current.selectedEdgeId);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [hideSelected]);

  const tagCount = useMemo(() => distinctCount(notes, (n) => n.tags), [notes]);
  const entityCount = useMemo(() => distinctCount(notes, (n) => n.entities), [notes]);

  return (
    <div className="knowledge-graph flex h-full flex-col gap-6 p-6">
      <div className="flex shrink-0 flex-wrap items-center justify-between gap-3">
        <div>
          <div className="flex items-center gap-2">
            <Share2 className="h-6 w-6" />
            <h1 className="text-2xl font-bold">Knowledge Graph</h1>
          </div>
          <p className="mt-1 text-sm text-muted-foreground">{connectMode ? SUBTITLE_CONNECT : SUBTITLE}</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Badge variant="outline" data-counter="notes">
            <span className="mr-1 inline-block h-1.5 w-1.5 rounded-full bg-white" /> {notes.length}
          </Badge>
          <Badge variant="outline" data-counter="tags">
            <span className="mr-1 inline-block h-1.5 w-1.5 rounded-full bg-white/50" /> {tagCount}
          </Badge>
          <Badge variant="outline" data-counter="entities">
            <span className="mr-1 inline-block h-1.5 w-1.5 rounded-full bg-white/30" /> {entityCount}
          </Badge>
          <Button
            variant={connectMode ? "secondary" : "outline"}
            size="sm"
            className="text-xs"
            onClick={() => setConnectMode((on) => !on)}
          >
            <Link2 className="mr-1 h-3.5 w-3.5" />
            {connectMode ? "Done" : "Connect"}
          </Button>
          <Button variant="outline" size="sm" className="text-xs" onClick={() => setCaptureOpen(true)}>
            <Plus className="mr-1 h-3.5 w-3.5" />
            Add Note
          </Button>
          {selectedNodeId !== null && (
            <Button
              variant="outline"
              size="sm"
              className="text-xs text-destructive"
              onClick={deleteSelectedNode}
              aria-label="Delete"
              data-action="delete-node"
            >
              <Trash2 className="h-3.5 w-3.5" />
            </Button>
          )}
          {selectedEdgeId !== null && (
            <Button variant="outline" size="sm" className="text-xs text-destructive" onClick={removeSelectedEdge}>
              <Trash2 className="mr-1 h-3.5 w-3.5" />
              Remove
            </Button>
          )}
        </div>
      </div>
      <div className="flex min-h-0 flex-1 gap-4">
        <Card
          className={cn(
            "graph-canvas min-h-0 flex-[3] overflow-hidden p-0",
            (large || nodes.length > LARGE_GRAPH_NODES) && "graph-large",
            large && "graph-compact",
            connectMode && "graph-connecting",
          )}
        >
          <LightAppearanceContext.Provider value={light}>
            <ReactFlow<GraphNodeRecord, GraphEdgeRecord>
              nodes={nodes}
              edges={edges}
              onNodesChange={onNodesChange}
              onEdgesChange={onEdgesChange}
              nodeTypes={NODE_TYPES}
              fitView={!large}
              minZoom={0.2}
              maxZoom={2}
              attributionPosition="bottom-left"
              connectionMode={connectMode ? ConnectionMode.Loose : ConnectionMode.Strict}
              deleteKeyCode={large ? null : "Delete"}
              edgesReconnectable={false}
              selectNodesOnDrag={false}
              defaultEdgeOptions={DEFAULT_EDGE_OPTIONS}
              colorMode={light ? "light" : "dark"}
              onConnect={onConnect}
              onNodeClick={onNodeClick}
              onNodeDoubleClick={onNodeDoubleClick}
              onNodeDragStop={onNodeDragStop}
              onEdgeClick={onEdgeClick}
              onPaneClick={onPaneClick}
              onPaneMouseMove={large?.onPaneMouseMove}
              onNodeMouseLeave={large?.onNodeMouseLeave}
              onConnectStart={large?.onConnectStart}
              onConnectEnd={large?.onConnectEnd}
            >
              {large && (
                <LargeGraphLayer
                  graph={large.graph}
                  layout={large.layout}
                  family={large.family}
                  light={light}
                  selectedEdge={large.selectedEdge}
                  hidden={large.hidden}
                />
              )}
              {/* The dots lie under the pane's page-coloured fill, so they are never seen; a large
                  graph leaves out their repainting on every pan frame. */}
              {!large && (
                <Background
                  variant={BackgroundVariant.Dots}
                  gap={20}
                  size={1}
                  color="var(--graph-bg-dot, rgba(255,255,255,0.05))"
                />
              )}
              <Controls showInteractive={false} showFitView={!large} className="glass rounded-lg border border-border">
                {large && (
                  <ControlButton onClick={fitAll} className="react-flow__controls-fitview" title="Fit View" aria-label="Fit View">
                    <FitViewIcon />
                  </ControlButton>
                )}
              </Controls>
              {large ? (
                <LargeMiniMap graph={large.graph} layout={large.layout} light={light} className="glass rounded-lg border border-border" />
              ) : (
                <MiniMap nodeColor={minimapNodeColour} maskColor={MINIMAP_MASK} className="glass rounded-lg border border-border" />
              )}
            </ReactFlow>
          </LightAppearanceContext.Provider>
        </Card>
        {panelOpen && panelNote && <GraphSidePanel note={panelNote} onClose={() => setPanelOpen(false)} />}
      </div>
    </div>
  );
}

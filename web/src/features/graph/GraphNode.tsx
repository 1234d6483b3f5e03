import { memo, type CSSProperties } from "react";
import { Handle, Position, type NodeProps } from "@xyflow/react";
import { Image as ImageGlyph } from "lucide-react";
import type { GraphNodeRecord } from "./graphModel";
import { useIsLight } from "./graphAppearance";
import { useImageData } from "./useImageData";
import { COLOURS, type NodeColours } from "./nodeColours";
import { BORDER, GLYPH_GAP, nodeBoxOf, PICTURE, RADIUS } from "./nodeBox";

function handleStyle(colours: NodeColours, side: "left" | "right"): CSSProperties {
  return {
    width: 8,
    height: 8,
    borderRadius: "50%",
    [side]: -4,
    border: `2px solid ${colours.handleBorder}`,
    background: colours.handleFill,
    transition: "all 0.2s",
  };
}

/** Draws one graph node: a note with its picture, or a glyph and a label. */
function GraphNodeView({ data }: NodeProps<GraphNodeRecord>) {
  const isNote = data.nodeType === "note";
  const light = useIsLight();
  const colours = COLOURS[isNote ? "note" : "other"][light ? "light" : "dark"];
  const picture = useImageData(isNote ? data.image : undefined);
  const showPicture = isNote && !!data.image && !picture.failed;
  const sizes = nodeBoxOf(isNote);

  const box: CSSProperties = {
    position: "relative",
    borderRadius: RADIUS,
    padding: 0,
    fontSize: sizes.font,
    fontWeight: sizes.weight,
    background: colours.background,
    border: `${BORDER}px solid ${colours.border}`,
    color: colours.text,
    backdropFilter: "blur(12px)",
    WebkitBackdropFilter: "blur(12px)",
    cursor: "pointer",
    transition: "all 0.2s",
    textAlign: "center",
    overflow: "visible",
    minWidth: showPicture ? PICTURE.width : undefined,
  };

  return (
    <div className="graph-node-wrapper" style={box} data-node-type={data.nodeType}>
      {/* Named handles: a drag from a node's right handle to its own left one must count as a new link. */}
      <Handle id="left" type="target" position={Position.Left} className="graph-node-handle" style={handleStyle(colours, "left")} />
      {showPicture ? (
        <div style={{ position: "relative", width: PICTURE.width, height: PICTURE.height }}>
          {picture.src && (
            <img
              src={picture.src}
              alt={data.label}
              onError={picture.onError}
              onLoad={picture.onLoad}
              style={{ display: "block", width: PICTURE.width, height: PICTURE.height, objectFit: "cover", borderRadius: RADIUS - BORDER }}
            />
          )}
          <div
            style={{
              position: "absolute",
              left: 0,
              right: 0,
              bottom: 0,
              display: "flex",
              alignItems: "center",
              gap: 4,
              padding: "4px 8px",
              background: "linear-gradient(transparent, rgba(0,0,0,0.7))",
              borderBottomLeftRadius: RADIUS - BORDER,
              borderBottomRightRadius: RADIUS - BORDER,
              color: "#fff",
            }}
          >
            <ImageGlyph size={10} style={{ opacity: 0.7, flexShrink: 0 }} />
            <span style={{ fontSize: PICTURE.labelFont, lineHeight: 1.2, opacity: 0.9 }}>{data.label}</span>
          </div>
        </div>
      ) : (
        <div style={{ display: "flex", alignItems: "center", gap: GLYPH_GAP, padding: `${sizes.padY}px ${sizes.padX}px` }}>
          <span aria-hidden="true" style={{ fontSize: sizes.glyphFont, opacity: 0.6, lineHeight: 1 }}>{sizes.glyph}</span>
          <span>{data.label}</span>
        </div>
      )}
      <Handle id="right" type="source" position={Position.Right} className="graph-node-handle" style={handleStyle(colours, "right")} />
    </div>
  );
}

// Drags and hand-overs give every node new props; only what is drawn decides a redraw.
export const GraphNode = memo(
  GraphNodeView,
  (a, b) => a.id === b.id && a.data.label === b.data.label && a.data.nodeType === b.data.nodeType && a.data.image === b.data.image,
);
GraphNode.displayName = "GraphNode";

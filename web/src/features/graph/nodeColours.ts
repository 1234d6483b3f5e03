// The colours of a graph node by kind and appearance, shared by GraphNode and the large-graph drawing.

export interface NodeColours {
  background: string;
  border: string;
  text: string;
  handleBorder: string;
  handleFill: string;
}

export const COLOURS: Record<"note" | "other", Record<"light" | "dark", NodeColours>> = {
  note: {
    light: { background: "rgba(0,0,0,0.04)", border: "rgba(0,0,0,0.15)", text: "#000", handleBorder: "rgba(0,0,0,0.4)", handleFill: "rgba(0,0,0,0.8)" },
    dark: { background: "rgba(255,255,255,0.08)", border: "rgba(255,255,255,0.25)", text: "#fff", handleBorder: "rgba(255,255,255,0.6)", handleFill: "rgba(255,255,255,0.9)" },
  },
  other: {
    light: { background: "rgba(0,0,0,0.02)", border: "rgba(0,0,0,0.08)", text: "#000", handleBorder: "rgba(0,0,0,0.4)", handleFill: "rgba(0,0,0,0.8)" },
    dark: { background: "rgba(255,255,255,0.04)", border: "rgba(255,255,255,0.12)", text: "#fff", handleBorder: "rgba(255,255,255,0.6)", handleFill: "rgba(255,255,255,0.9)" },
  },
};

import type { ReactNode } from "react";
import { PendingView } from "./PendingView";

// Views not built yet stand in with their names; unknown ids show the dashboard.
const VIEW_NAMES: Record<string, string> = {
  dashboard: "Dashboard",
  notes: "Notes",
  write: "Writing Pad",
  search: "Search",
  focus: "Focus Mode",
  graph: "Knowledge Graph",
};

export function renderView(view: string): ReactNode {
  return <PendingView name={VIEW_NAMES[view] ?? VIEW_NAMES.dashboard} />;
}

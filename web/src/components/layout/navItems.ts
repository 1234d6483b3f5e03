import { FileText, LayoutDashboard, PenLine, Search, Share2, Timer, type LucideIcon } from "lucide-react";

export interface NavItem {
  id: string;
  label: string;
  icon: LucideIcon;
}

export const NAV_ITEMS: NavItem[] = [
  { id: "dashboard", label: "Dashboard", icon: LayoutDashboard },
  { id: "notes", label: "Notes", icon: FileText },
  { id: "write", label: "Write", icon: PenLine },
  { id: "search", label: "Search", icon: Search },
  { id: "focus", label: "Focus", icon: Timer },
  { id: "graph", label: "Graph", icon: Share2 },
];

import { motion } from "motion/react";
import { Plus, Settings } from "lucide-react";
import { Button } from "@/components/ui/Button";
import { Separator } from "@/components/ui/Separator";
import { cn } from "@/lib/utils";
import { useAppStore } from "@/stores/useAppStore";
import { NAV_ITEMS } from "./navItems";

interface SidebarProps {
  activeView: string;
  onViewChange: (view: string) => void;
}

export function Sidebar({ activeView, onViewChange }: SidebarProps) {
  const sidebarOpen = useAppStore((s) => s.sidebarOpen);
  const setCaptureOpen = useAppStore((s) => s.setCaptureOpen);
  const setSettingsOpen = useAppStore((s) => s.setSettingsOpen);

  return (
    <motion.aside
      initial={false}
      animate={{ width: sidebarOpen ? 240 : 64 }}
      transition={{ duration: 0.3, ease: "easeInOut" }}
      className="glass flex h-screen shrink-0 flex-col border-border/50"
      aria-label="Sidebar"
    >
      <div className="flex h-16 shrink-0 items-center gap-3 px-4">
        <div className="flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-white">
          <span className="text-sm font-extrabold leading-none text-black">QV</span>
        </div>
        {sidebarOpen && (
          <motion.span
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            transition={{ duration: 0.3 }}
            className="text-base font-semibold"
          >
            Quorvane
          </motion.span>
        )}
      </div>

      <Separator />

      <nav className="flex-1 space-y-1 px-2 py-4" aria-label="Views">
        {NAV_ITEMS.map(({ id, label, icon: Icon }) => (
          <Button
            key={id}
            variant={activeView === id ? "secondary" : "ghost"}
            size="sm"
            aria-label={label}
            aria-current={activeView === id ? "page" : undefined}
            data-testid={`nav-${id}`}
            onClick={() => onViewChange(id)}
            className={cn("w-full justify-start gap-3", !sidebarOpen && "justify-center px-2")}
          >
            <Icon className="h-4 w-4 shrink-0" />
            {sidebarOpen && (
              <motion.span initial={{ opacity: 0 }} animate={{ opacity: 1 }} transition={{ duration: 0.3 }} className="text-sm">
                {label}
              </motion.span>
            )}
          </Button>
        ))}
      </nav>

      <Separator />

      <div className="space-y-1 p-2">
        <Button
          variant="default"
          size="sm"
          aria-label="Capture"
          data-testid="open-capture"
          onClick={() => setCaptureOpen(true)}
          className={cn("w-full gap-2", !sidebarOpen && "px-2")}
        >
          <Plus className="h-4 w-4 shrink-0" />
          {sidebarOpen && <span className="text-sm">Capture</span>}
        </Button>
        <Button
          variant="ghost"
          size="sm"
          aria-label="Settings"
          data-testid="open-settings"
          onClick={() => setSettingsOpen(true)}
          className={cn("w-full justify-start gap-3", !sidebarOpen && "justify-center px-2")}
        >
          <Settings className="h-4 w-4 shrink-0" />
          {sidebarOpen && <span className="text-sm">Settings</span>}
        </Button>
      </div>
    </motion.aside>
  );
}

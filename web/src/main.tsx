import { createRoot } from "react-dom/client";
import { AppShell } from "@/components/layout/AppShell";
import { releaseCancelledAnimations } from "@/lib/finishedAnimations";
import "./fonts.css";
import "./index.css";

window.addEventListener("error", (event) => {
  console.error("Global error:", event.error ?? event.message);
  event.preventDefault();
});
window.addEventListener("unhandledrejection", (event) => {
  console.error("Unhandled rejection:", event.reason);
  event.preventDefault();
});

releaseCancelledAnimations();

createRoot(document.getElementById("root")!).render(<AppShell />);

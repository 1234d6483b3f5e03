import { useEffect } from "react";

/** Keeps the class `light` on the root element in line with the theme setting. */
export function useTheme(theme: string) {
  useEffect(() => {
    const root = document.documentElement;
    if (theme === "light") {
      root.classList.add("light");
      return;
    }
    if (theme === "dark") {
      root.classList.remove("light");
      return;
    }
    // "system" and any unexpected value follow the desktop's colour-scheme preference.
    const query = window.matchMedia("(prefers-color-scheme: light)");
    const apply = () => root.classList.toggle("light", query.matches);
    apply();
    query.addEventListener("change", apply);
    return () => query.removeEventListener("change", apply);
  }, [theme]);
}

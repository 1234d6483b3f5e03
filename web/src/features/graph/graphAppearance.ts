// Whether the page shows the light appearance: the class `light` on the root element.
import { createContext, useContext, useEffect, useState } from "react";

function rootIsLight(): boolean {
  return document.documentElement.classList.contains("light");
}

/** Follows the root element's class list, so a theme switch redraws the graph at once. */
export function useLightAppearance(): boolean {
  const [light, setLight] = useState(rootIsLight);
  useEffect(() => {
    const observer = new MutationObserver(() => setLight(rootIsLight()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
    setLight(rootIsLight());
    return () => observer.disconnect();
  }, []);
  return light;
}

// The view reads the appearance once and hands it to every node, instead of one observer per node.
export const LightAppearanceContext = createContext(false);

export function useIsLight(): boolean {
  return useContext(LightAppearanceContext);
}

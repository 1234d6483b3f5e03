import { act } from "react";
import { createRoot } from "react-dom/client";
import { AnimatePresence } from "motion/react";
import { describe, expect, it } from "vitest";
import { MotionLayer } from "./MotionLayer";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Overlay({ open }: { open: boolean }) {
  return (
    <AnimatePresence>
      {open && (
        <MotionLayer
          data-testid="layer"
          style={{ color: "red" }}
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          // Long enough that the layer is surely still exiting when it is looked at.
          exit={{ opacity: 0, transition: { duration: 60 } }}
        />
      )}
    </AnimatePresence>
  );
}

describe("MotionLayer", () => {
  it("takes pointer events while shown and none from the moment its exit starts", async () => {
    const container = document.createElement("div");
    document.body.appendChild(container);
    const root = createRoot(container);
    await act(async () => root.render(<Overlay open />));
    const layer = () => container.querySelector<HTMLElement>('[data-testid="layer"]');
    expect(layer()?.style.pointerEvents).toBe("");
    expect(layer()?.style.color).toBe("red");

    act(() => root.render(<Overlay open={false} />));
    expect(layer()).not.toBeNull(); // still exiting
    expect(layer()?.style.pointerEvents).toBe("none");
    expect(layer()?.style.color).toBe("red");
    act(() => root.unmount());
    container.remove();
  });
});

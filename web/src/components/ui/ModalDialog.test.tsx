import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { CAPTURE_MOTION } from "@/features/capture/captureMotion";
import { waitUntil } from "@/test/testKit";
import { ModalDialog, type DialogMotion } from "./ModalDialog";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Dialog({ open, motion }: { open: boolean; motion?: DialogMotion }) {
  return (
    <ModalDialog open={open} onClose={() => {}} label="Sample" testId="sample-backdrop" motion={motion}>
      <button type="button">Inside</button>
    </ModalDialog>
  );
}

/** Opens the dialog, closes it, and answers whether it is still on the page right after the close. */
async function stillThereAfterClosing(): Promise<boolean> {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  await act(async () => root.render(<Dialog open />));
  expect(container.querySelector('[role="dialog"][aria-label="Sample"]')).not.toBeNull();
  // Looked at inside the closing commit's own act: an exit animation has not even begun to run.
  act(() => root.render(<Dialog open={false} />));
  const there = container.querySelector('[data-testid="sample-backdrop"]') !== null;
  act(() => root.unmount());
  container.remove();
  return there;
}

afterEach(() => document.documentElement.classList.remove("no-blur"));

interface Looks {
  backdrop: string;
  panel: string;
}

/**
 * The inline styles the backdrop and the panel have when the dialog first shows, and the last ones
 * they had when its exit ended (read off the removed elements, so however few frames a slow
 * machine draws, the exit's end is seen).
 */
async function looksOpeningAndLeaving(motion?: DialogMotion): Promise<{ opening: Looks; leaving: Looks }> {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  act(() => root.render(<Dialog open motion={motion} />));
  const backdrop = container.querySelector<HTMLElement>('[data-testid="sample-backdrop"]')!;
  const panel = container.querySelector<HTMLElement>('[role="dialog"]')!;
  const look = (): Looks => ({ backdrop: backdrop.style.cssText, panel: panel.style.cssText });
  const opening = look();
  await waitUntil(() => backdrop.style.opacity === "1" && panel.style.transform === "none", "the dialog at rest");
  act(() => root.render(<Dialog open={false} motion={motion} />));
  await waitUntil(() => !backdrop.isConnected, "the exit to end");
  const leaving = look();
  act(() => root.unmount());
  container.remove();
  return { opening, leaving };
}

const MOTIONS: [string, DialogMotion | undefined, { opening: Looks; leaving: Looks }][] = [
  [
    "the editor's and Settings': the backdrop fades, the panel grows from 95 % and 10 px lower and returns so",
    undefined,
    {
      opening: { backdrop: "opacity: 0; transform: none;", panel: "transform: translateY(10px) scale(0.95);" },
      leaving: { backdrop: "opacity: 0; transform: none; pointer-events: none;", panel: "transform: translateY(10px) scale(0.95);" },
    },
  ],
  [
    "Quick Capture's: the backdrop fades in from 95 % and leaves so, the panel slides up from 20 px lower",
    CAPTURE_MOTION,
    {
      opening: { backdrop: "opacity: 0; transform: scale(0.95);", panel: "transform: translateY(20px);" },
      leaving: { backdrop: "opacity: 0; transform: scale(0.95); pointer-events: none;", panel: "transform: none;" },
    },
  ],
];

describe("ModalDialog", () => {
  for (const [what, motion, expected] of MOTIONS) {
    it(`moves as told: ${what}`, async () => {
      expect(await looksOpeningAndLeaving(motion)).toEqual(expected);
    });
  }

  it("fades out when composited", async () => {
    expect(await stillThereAfterClosing()).toBe(true);
  });

  it("leaves at once when drawn without compositing, so no exit frame holds the next click", async () => {
    document.documentElement.classList.add("no-blur");
    expect(await stillThereAfterClosing()).toBe(false);
  });

  it("takes the focus inside while open and gives it back when closed", async () => {
    const before = document.createElement("button");
    document.body.appendChild(before);
    before.focus();
    const container = document.createElement("div");
    document.body.appendChild(container);
    const root = createRoot(container);
    await act(async () => root.render(<Dialog open />));
    expect(document.activeElement?.textContent).toBe("Inside");
    await act(async () => root.render(<Dialog open={false} />));
    expect(document.activeElement).toBe(before);
    act(() => root.unmount());
    container.remove();
    before.remove();
  });
});

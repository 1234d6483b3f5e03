import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { ModalDialog } from "./ModalDialog";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Dialog({ open }: { open: boolean }) {
  return (
    <ModalDialog open={open} onClose={() => {}} label="Sample" testId="sample-backdrop">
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

describe("ModalDialog", () => {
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

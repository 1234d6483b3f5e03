import { describe, expect, it } from "vitest";
import { exportFailureMessage, exportSuccessMessage, kilobytes, wholeMinutesOr } from "./settingsValues";

describe("wholeMinutesOr", () => {
  it.each([
    ["7", 25, 7],
    ["", 25, 25],
    ["0", 25, 25],
    ["-3", 25, -3],
    ["12.5", 25, 12],
    ["-0", 5, 5],
    ["45abc", 5, 45],
    ["abc", 5, 5],
    ["1e3", 25, 1],
  ])("%j with default %d gives %d", (text, fallback, expected) => {
    expect(wholeMinutesOr(text, fallback)).toBe(expected);
  });
});

describe("export messages", () => {
  it.each([
    [2560, "2.5"],
    [256, "0.3"],
    [1000, "1.0"],
    [0, "0.0"],
    [1024 * 1024, "1024.0"],
    [51, "0.0"],
    [52, "0.1"],
  ])("%d bytes are %s KB", (size, kb) => expect(kilobytes(size)).toBe(kb));

  it("names the path unchanged and the error as it comes", () => {
    expect(exportSuccessMessage({ path: "/home/u/QuorvaneExports/notes_1.md", size: 2560 })).toBe(
      "Exported to /home/u/QuorvaneExports/notes_1.md (2.5 KB)",
    );
    expect(exportFailureMessage("Failed to write file: Permission denied (os error 13)")).toBe(
      "Export failed: Failed to write file: Permission denied (os error 13)",
    );
  });
});

// The view's positions map: drag ends recorded against the saved map, also before it was read.
import type { Position, PositionsMap } from "./graphModel";
import { saveGraphPositions } from "./graphPositions";

export class PositionsBook {
  private map: PositionsMap = {};
  private early: PositionsMap = {};
  private loaded = false;

  constructor(private readonly save: (map: PositionsMap) => Promise<void> = saveGraphPositions) {}

  get isLoaded(): boolean {
    return this.loaded;
  }

  /**
   * Takes the saved map once it was read. Drags that ended before are merged into it and the
   * merged map is saved, so such a drag never replaces the saved map by the few positions known then.
   */
  arrive(saved: PositionsMap): PositionsMap {
    const early = this.early;
    this.map = { ...saved, ...early };
    this.early = {};
    this.loaded = true;
    if (Object.keys(early).length > 0) void this.save(this.map);
    return this.map;
  }

  /** Records the dragged node; answers the new whole map, or null while the saved map is unread. */
  record(nodeId: string, position: Position): PositionsMap | null {
    const entry = { x: position.x, y: position.y };
    if (!this.loaded) {
      this.early = { ...this.early, [nodeId]: entry };
      return null;
    }
    this.map = { ...this.map, [nodeId]: entry };
    void this.save(this.map);
    return this.map;
  }
}

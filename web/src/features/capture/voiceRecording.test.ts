import { describe, expect, it, vi } from "vitest";
import { startVoiceRecording, voiceRecordingText, type MediaEnvironment } from "./voiceRecording";

// Stand-in for the web view's media recorder: delivers one chunk of the given size when stopped.
function environment(chunkBytes: number, failOnCreate = false) {
  const track = { stop: vi.fn() };
  const stream = { getTracks: () => [track] } as unknown as MediaStream;
  class StandInRecorder {
    state: RecordingState = "inactive";
    ondataavailable: ((e: BlobEvent) => void) | null = null;
    onstop: (() => void) | null = null;
    options: MediaRecorderOptions | undefined;
    constructor(_s: MediaStream, options?: MediaRecorderOptions) {
      if (failOnCreate) throw new Error("NotSupportedError");
      this.options = options;
      recorders.push(this);
    }
    start() {
      this.state = "recording";
    }
    stop() {
      this.state = "inactive";
      this.ondataavailable?.({ data: new Blob([new Uint8Array(chunkBytes)]) } as BlobEvent);
      this.ondataavailable?.({ data: new Blob([]) } as BlobEvent);
      this.onstop?.();
    }
  }
  const recorders: StandInRecorder[] = [];
  const getUserMedia = vi.fn(async () => stream);
  const env: MediaEnvironment = { getUserMedia, MediaRecorder: StandInRecorder as never };
  return { env, track, getUserMedia, recorders };
}

describe("voiceRecordingText", () => {
  it.each([
    [0, 0], [511, 0], [512, 1], [1536, 2], [2047, 2], [10 * 1024, 10],
  ])("%i bytes read as %i KB", (bytes, kb) => {
    expect(voiceRecordingText(bytes)).toBe(`[Voice recording - ${kb} KB]`);
  });
});

describe("startVoiceRecording", () => {
  it.each([[511, "[Voice recording - 0 KB]"], [512, "[Voice recording - 1 KB]"], [1536, "[Voice recording - 2 KB]"], [2047, "[Voice recording - 2 KB]"]])(
    "a stopped recording of %i bytes gives %j and releases the microphone",
    async (bytes, text) => {
      const { env, track, getUserMedia, recorders } = environment(bytes);
      const done = vi.fn();
      const session = await startVoiceRecording((n) => done(voiceRecordingText(n)), env);
      expect(getUserMedia).toHaveBeenCalledWith({ audio: true });
      expect(recorders[0].options).toEqual({ mimeType: "audio/webm" });
      expect(track.stop).not.toHaveBeenCalled();
      session.stop();
      expect(done).toHaveBeenCalledWith(text);
      expect(track.stop).toHaveBeenCalled();
    },
  );

  it("a discarded recording reports nothing and releases the microphone", async () => {
    const { env, track } = environment(4096);
    const done = vi.fn();
    const session = await startVoiceRecording(done, env);
    session.discard();
    expect(done).not.toHaveBeenCalled();
    expect(track.stop).toHaveBeenCalled();
  });

  it("a recorder that cannot be made still releases the granted microphone", async () => {
    const { env, track } = environment(1, true);
    await expect(startVoiceRecording(() => {}, env)).rejects.toThrow();
    expect(track.stop).toHaveBeenCalled();
  });

  it("without media capture the start fails", async () => {
    await expect(startVoiceRecording(() => {}, {})).rejects.toThrow();
  });
});

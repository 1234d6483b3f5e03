export const MICROPHONE_DENIED = "Microphone access denied. Check permissions.";

const AUDIO_TYPE = "audio/webm";

/** The placeholder line a recording leaves: its size in KB, halves rounded up. */
export function voiceRecordingText(bytes: number): string {
  return `[Voice recording - ${Math.round(bytes / 1024)} KB]`;
}

export interface VoiceSession {
  /** Ends the recording; its size is then reported. */
  stop(): void;
  /** Ends the recording and forgets it: nothing is reported. */
  discard(): void;
}

export interface MediaEnvironment {
  getUserMedia?: (constraints: MediaStreamConstraints) => Promise<MediaStream>;
  MediaRecorder?: new (stream: MediaStream, options?: MediaRecorderOptions) => MediaRecorder;
}

function browserEnvironment(): MediaEnvironment {
  const devices = typeof navigator !== "undefined" ? navigator.mediaDevices : undefined;
  return {
    getUserMedia: devices?.getUserMedia ? (c) => devices.getUserMedia(c) : undefined,
    MediaRecorder: typeof MediaRecorder !== "undefined" ? MediaRecorder : undefined,
  };
}

function releaseMicrophone(stream: MediaStream) {
  for (const track of stream.getTracks()) track.stop();
}

/**
 * Records audio until stopped; `onFinished` gets the size in bytes after a stop (not after a
 * discard). The microphone is released whenever the recording ends or fails to start.
 * Rejects when the microphone is refused or recording is not available.
 */
export async function startVoiceRecording(
  onFinished: (bytes: number) => void,
  env: MediaEnvironment = browserEnvironment(),
): Promise<VoiceSession> {
  if (!env.getUserMedia || !env.MediaRecorder) throw new Error("media capture not available");
  const stream = await env.getUserMedia({ audio: true });
  const chunks: Blob[] = [];
  let discarded = false;
  let recorder: MediaRecorder;
  try {
    recorder = new env.MediaRecorder(stream, { mimeType: AUDIO_TYPE });
    recorder.ondataavailable = (e: BlobEvent) => {
      if (e.data.size > 0) chunks.push(e.data);
    };
    recorder.onstop = () => {
      releaseMicrophone(stream);
      if (!discarded) onFinished(new Blob(chunks, { type: AUDIO_TYPE }).size);
    };
    recorder.start();
  } catch (error) {
    releaseMicrophone(stream);
    throw error;
  }
  const end = () => {
    if (recorder.state !== "inactive") recorder.stop();
    else releaseMicrophone(stream);
  };
  return {
    stop: end,
    discard: () => {
      discarded = true;
      end();
    },
  };
}

import { listen, type UnlistenFn } from "./event";

// The native side saves a page's download under a free name and says where it went.
const DOWNLOAD_FINISHED = "download-finished";
const DOWNLOAD_FAILED = "download-failed";

export interface DownloadHandlers {
  /** The download is in place at `path`. */
  finished: (path: string) => void;
  /** The download of `name` did not reach the disk. */
  failed: (name: string, error: string) => void;
}

/** Listens to how the page's downloads end; the answer stops listening to both. */
export async function listenDownloads(handlers: DownloadHandlers): Promise<UnlistenFn> {
  const stopFinished = await listen<{ path: string }>(DOWNLOAD_FINISHED, (e) => handlers.finished(String(e.payload?.path ?? "")));
  try {
    const stopFailed = await listen<{ name: string; error: string }>(DOWNLOAD_FAILED, (e) =>
      handlers.failed(String(e.payload?.name ?? ""), String(e.payload?.error ?? "")),
    );
    return async () => {
      await Promise.all([stopFinished(), stopFailed()]);
    };
  } catch (e) {
    await stopFinished();
    throw e;
  }
}

// A loopback HTTP server standing in for the local AI service, scripted per test.
import http from "node:http";

/**
 * Starts the stand-in. `reply(req, body)` answers { status, body, delayMs } for
 * each request; the default answers /api/tags with one model and /api/generate
 * with `generateText`. Answers { endpoint, requests, setReply(fn), close() }.
 */
export async function startAiStub() {
  const requests = [];
  let reply = (req) =>
    req.url === "/api/tags"
      ? { status: 200, body: JSON.stringify({ models: [{ name: "llama3.2:latest" }] }) }
      : { status: 200, body: JSON.stringify({ response: "", done: true }) };
  const server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (d) => (body += d));
    req.on("end", async () => {
      requests.push({ method: req.method, url: req.url, headers: req.headers, body });
      const r = await reply(req, body);
      if (r.delayMs) await new Promise((ok) => setTimeout(ok, r.delayMs));
      res.writeHead(r.status ?? 200, { "Content-Type": r.contentType ?? "application/json" });
      res.end(r.body ?? "");
    });
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address();
  return {
    endpoint: `http://127.0.0.1:${port}`,
    requests,
    setReply(fn) {
      reply = fn;
    },
    /** A generate reply whose text is `text`. */
    generateReply(text) {
      return { status: 200, body: JSON.stringify({ model: "llama3.2", response: text, done: true }) };
    },
    close: () => new Promise((ok) => server.close(ok)),
  };
}

// Headless Chromium driven over the DevTools protocol on a pipe (no package beyond Node),
// with the page interface that web_check.mjs uses for both browsers.
import {spawn} from "node:child_process";
import {mkdtempSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

const CHROMIUM = process.env.VANTOREL_CHROMIUM || "/usr/bin/chromium";

export async function openChromium() {
  const profile = mkdtempSync(join(tmpdir(), "vantorel-chromium-"));
  const flags = [
    "--headless", "--no-sandbox", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic",
    "--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist",
    // Sound may start without a click: the show check also plays it from script.
    "--autoplay-policy=no-user-gesture-required",
    `--user-data-dir=${profile}`, "--remote-debugging-pipe", "about:blank",
  ];
  const child = spawn(CHROMIUM, flags, {stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"]});
  let stderr = "";
  child.stderr.on("data", (chunk) => { stderr += chunk; });
  const toBrowser = child.stdio[3];
  const fromBrowser = child.stdio[4];
  let nextId = 1;
  const waiting = new Map();
  const listeners = [];
  let buffered = "";
  fromBrowser.on("data", (chunk) => {
    buffered += chunk.toString("utf8");
    let end;
    while ((end = buffered.indexOf("\0")) >= 0) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.id !== undefined && waiting.has(message.id)) {
        const {resolve, reject} = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else {
        for (const listener of listeners) listener(message);
      }
    }
  });
  const exited = new Promise((resolve) => child.on("exit", resolve));
  exited.then(() => {
    for (const {reject} of waiting.values()) reject(new Error("Chromium ended:\n" + stderr.slice(-2000)));
  });

  function send(method, params = {}, sessionId) {
    const id = nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    toBrowser.write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => waiting.set(id, {resolve, reject}));
  }

  async function openPage(url) {
    const {targetId} = await send("Target.createTarget", {url: "about:blank"});
    const {sessionId} = await send("Target.attachToTarget", {targetId, flatten: true});
    // Everything the page and the browser said on its console; the warnings and errors
    // (WebGL's own among them, which come through the Log domain) also in problems.
    const console = [], problems = [];
    listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      let line = null, bad = false;
      if (message.method === "Runtime.consoleAPICalled") {
        line = message.params.type + ": " + message.params.args.map((a) => a.value ?? a.description).join(" ");
        bad = ["error", "warning", "assert"].includes(message.params.type);
      }
      if (message.method === "Log.entryAdded") {
        const entry = message.params.entry;
        line = `${entry.level} (${entry.source}): ${entry.text}`;
        bad = entry.level === "error" || entry.level === "warning";
      }
      if (message.method === "Runtime.exceptionThrown") {
        line = "exception: " + JSON.stringify(message.params.exceptionDetails).slice(0, 500);
        bad = true;
      }
      if (line === null) return;
      console.push(line);
      if (bad) problems.push(line);
    });
    const session = (method, params) => send(method, params, sessionId);
    let hidingTab = null;
    await session("Runtime.enable");
    await session("Log.enable");
    await session("Page.enable");
    await session("Page.navigate", {url});
    return {
      console,
      problems,
      // The value of an expression (awaited when it is a promise), as JSON.
      evaluate: async (expression) => {
        const result = await session("Runtime.evaluate", {expression, awaitPromise: true, returnByValue: true});
        if (result.exceptionDetails)
          throw new Error(expression.slice(0, 80) + ": " +
                          (result.exceptionDetails.exception?.description || result.exceptionDetails.text) +
                          "\nconsole:\n" + console.join("\n"));
        return result.result.value;
      },
      // A click of the left mouse button at (x, y) in the page, as a user's.
      click: async (x, y) => {
        for (const type of ["mousePressed", "mouseReleased"])
          await session("Input.dispatchMouseEvent", {type, x, y, button: "left", clickCount: 1});
      },
      // Another tab in front hides the page (no animation frames); closing it shows it again.
      hide: async () => {
        hidingTab = (await send("Target.createTarget", {url: "about:blank"})).targetId;
      },
      show: async () => {
        await send("Target.activateTarget", {targetId});
        await send("Target.closeTarget", {targetId: hidingTab});
      },
      pressEscape: async () => {
        for (const type of ["keyDown", "keyUp"])
          await session("Input.dispatchKeyEvent", {type, key: "Escape", code: "Escape", windowsVirtualKeyCode: 27});
      },
    };
  }

  async function close() {
    send("Browser.close").catch(() => {});
    const killer = setTimeout(() => child.kill("SIGKILL"), 10000);
    await exited;
    clearTimeout(killer);
    // Its helper processes may still be leaving files behind for a moment.
    rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
  return {name: "Chromium", openPage, close};
}

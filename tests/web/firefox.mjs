// Firefox ESR driven over WebDriver BiDi (on websocket.mjs, no package beyond Node), with
// the page interface that web_check.mjs uses for both browsers. Firefox draws WebGL only with an X server: DISPLAY must be set
// (tests/web/xvfb_run.sh gives it one).
import {spawn} from "node:child_process";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

import {connectWebSocket} from "./websocket.mjs";

const FIREFOX = process.env.VANTOREL_FIREFOX || "/usr/bin/firefox-esr";

// Web Audio runs here, with no sound device, only on the mock audio back end with autoplay
// allowed; the rest keeps a fresh profile quiet and off the network.
const PREFS = {
  "media.autoplay.default": 0,
  "media.cubeb.force_mock_context": true,
  "browser.shell.checkDefaultBrowser": false,
  "browser.startup.homepage_override.mstone": "ignore",
  "datareporting.policy.dataSubmissionEnabled": false,
  "toolkit.telemetry.reportingpolicy.firstRun": false,
  "app.update.disabledForTesting": true,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "browser.safebrowsing.update.enabled": false,
  "extensions.update.enabled": false,
  "webgl.force-enabled": true,
};

export async function openFirefox() {
  if (!process.env.DISPLAY) throw new Error("Firefox draws WebGL only with an X server: no DISPLAY");
  const profile = mkdtempSync(join(tmpdir(), "vantorel-firefox-"));
  writeFileSync(join(profile, "user.js"),
                Object.entries(PREFS).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(""));
  const child = spawn(FIREFOX, ["--headless", "--no-remote", "--profile", profile,
                                "--remote-debugging-port=0", "about:blank"],
                      {stdio: ["ignore", "pipe", "pipe"]});
  let stderr = "";
  const exited = new Promise((resolve) => child.on("exit", resolve));
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("Firefox did not offer WebDriver BiDi:\n" + stderr)), 60000);
    child.stderr.on("data", (chunk) => {
      stderr += chunk;
      const found = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(stderr);
      if (found) { clearTimeout(timer); resolve(found[1]); }
    });
    exited.then(() => reject(new Error("Firefox ended:\n" + stderr.slice(-2000))));
  });
  let nextId = 1;
  const waiting = new Map();
  const listeners = [];
  const received = (text) => {
    const message = JSON.parse(text);
    if (message.id !== undefined && waiting.has(message.id)) {
      const {resolve, reject} = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.type === "error") reject(new Error(`${message.error}: ${message.message}`));
      else resolve(message.result);
    } else if (message.type === "event") {
      for (const listener of listeners) listener(message);
    }
  };
  const socket = await connectWebSocket(address + "/session", received, () => {
    for (const {reject} of waiting.values()) reject(new Error("Firefox closed the session:\n" + stderr.slice(-2000)));
  });
  function send(method, params = {}) {
    const id = nextId++;
    socket.send(JSON.stringify({id, method, params}));
    return new Promise((resolve, reject) => waiting.set(id, {resolve, reject}));
  }
  await send("session.new", {capabilities: {}});
  await send("session.subscribe", {events: ["log.entryAdded"]});

  async function openPage(url) {
    const {context} = await send("browsingContext.create", {type: "tab"});
    // Everything the page said on its console, and its warnings and errors (script errors
    // and WebGL's warnings among them) in problems.
    const console = [], problems = [];
    listeners.push((message) => {
      if (message.method !== "log.entryAdded" || message.params.source?.context !== context) return;
      const entry = message.params;
      const line = `${entry.level} (${entry.type}${entry.method ? " " + entry.method : ""}): ${entry.text}`;
      console.push(line);
      if (entry.level === "error" || entry.level === "warn") problems.push(line);
    });
    await send("browsingContext.navigate", {context, url, wait: "complete"});
    let hidingTab = null;
    const actions = (list) => send("input.performActions", {context, actions: list});
    return {
      console,
      problems,
      // The value of an expression (awaited when it is a promise), as JSON.
      evaluate: async (expression) => {
        const result = await send("script.evaluate", {
          // (eval: the expression may be a list of statements, whose last value counts.)
          expression: `(async () => JSON.stringify(await (0, eval)(${JSON.stringify(expression)})))()`,
          target: {context}, awaitPromise: true, resultOwnership: "none"});
        if (result.type === "exception")
          throw new Error(expression.slice(0, 80) + ": " + result.exceptionDetails.text +
                          "\nconsole:\n" + console.join("\n"));
        const text = result.result.value;
        return text === undefined ? undefined : JSON.parse(text);
      },
      click: (x, y) => actions([{type: "pointer", id: "mouse", parameters: {pointerType: "mouse"}, actions: [
        {type: "pointerMove", x: Math.round(x), y: Math.round(y)},
        {type: "pointerDown", button: 0}, {type: "pointerUp", button: 0}]}]),
      // Another tab in front hides the page (no animation frames); closing it shows it again.
      hide: async () => {
        hidingTab = (await send("browsingContext.create", {type: "tab"})).context;
      },
      show: async () => {
        await send("browsingContext.activate", {context});
        await send("browsingContext.close", {context: hidingTab});
      },
      pressEscape: () => actions([{type: "key", id: "keyboard", actions: [
        {type: "keyDown", value: "\uE00C"}, {type: "keyUp", value: "\uE00C"}]}]),
    };
  }

  async function close() {
    send("browser.close").catch(() => {});
    const killer = setTimeout(() => child.kill("SIGKILL"), 10000);
    await exited;
    clearTimeout(killer);
    socket.close();
    rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
  return {name: "Firefox", openPage, close};
}

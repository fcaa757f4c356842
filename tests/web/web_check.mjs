// Drives the web build in headless Chromium over the DevTools protocol (on a pipe, so no
// package beyond Node is needed) and checks it against the native build.
//
// Usage: node web_check.mjs CHECK WEB_DIR [NATIVE...]
//   frames WEB_DIR EXPORTER   frame() against `vantorel-export frame`: the three targets at
//                             several demo times and each scene through its scene time
//   soundtrack WEB_DIR PCM    the soundtrack made in the page equals the native PCM file
//   show WEB_DIR              Play starts the show, the clock follows the wall clock (sound,
//                             then the silent fallback), Escape returns to the start view
import {spawn, execFileSync} from "node:child_process";
import {createHash} from "node:crypto";
import {createServer} from "node:http";
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {extname, join, normalize} from "node:path";
import {inflateSync} from "node:zlib";

const CHROMIUM = process.env.VANTOREL_CHROMIUM || "/usr/bin/chromium";
const SIZE = {width: 64, height: 36};

// ---- a static server for the build folder -----------------------------------------------

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"};

function serve(folder) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    try {
      const body = readFileSync(join(folder, path));
      response.writeHead(200, {"Content-Type": TYPES[extname(path)] || "application/octet-stream"});
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// ---- Chromium on a DevTools pipe ---------------------------------------------------------

async function openBrowser(extraFlags) {
  const profile = mkdtempSync(join(tmpdir(), "vantorel-chromium-"));
  const flags = [
    "--headless", "--no-sandbox", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic",
    "--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist",
    `--user-data-dir=${profile}`, "--remote-debugging-pipe", ...extraFlags, "about:blank",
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
    const console = [];
    listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === "Runtime.consoleAPICalled")
        console.push(message.params.args.map((a) => a.value ?? a.description).join(" "));
      if (message.method === "Runtime.exceptionThrown")
        console.push("exception: " + JSON.stringify(message.params.exceptionDetails).slice(0, 500));
    });
    await send("Runtime.enable", {}, sessionId);
    await send("Page.enable", {}, sessionId);
    await send("Page.navigate", {url}, sessionId);
    const page = {
      console,
      send: (method, params) => send(method, params, sessionId),
      // The value of an expression (awaited when it is a promise).
      evaluate: async (expression) => {
        const result = await send("Runtime.evaluate",
                                  {expression, awaitPromise: true, returnByValue: true}, sessionId);
        if (result.exceptionDetails)
          throw new Error(expression.slice(0, 80) + ": " +
                          (result.exceptionDetails.exception?.description || result.exceptionDetails.text) +
                          "\nconsole:\n" + console.join("\n"));
        return result.result.value;
      },
    };
    // The page's script has run once window.vantorel (?test) exists.
    await waitFor(page, "typeof window.vantorel === 'object'", 60);
    return page;
  }

  async function close() {
    send("Browser.close").catch(() => {});
    const killer = setTimeout(() => child.kill("SIGKILL"), 10000);
    await exited;
    clearTimeout(killer);
    // Its helper processes may still be leaving files behind for a moment.
    rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
  return {openPage, close};
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(page, expression, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    let value = false;
    try { value = await page.evaluate(expression); } catch { /* the page is still loading */ }
    if (value) return;
    if (Date.now() > until)
      throw new Error(`not true within ${seconds} s: ${expression}\nconsole:\n${page.console.join("\n")}`);
    await sleep(100);
  }
}

// ---- PNG files of the exporter (8-bit RGB, not interlaced) -------------------------------

function readPng(path) {
  const file = readFileSync(path);
  let at = 8, width = 0, height = 0;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const type = file.toString("latin1", at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(path + ": not 8-bit RGB");
    }
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * 3;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = (line[x] + predicted) & 255;
    }
  }
  return {width, height, rgb};
}

// ---- the checks --------------------------------------------------------------------------

let failures = 0;
function check(ok, text) {
  console.log(`${ok ? "ok  " : "FAIL"} ${text}`);
  if (!ok) failures++;
}

async function checkFrames(page, exporter) {
  const folder = mkdtempSync(join(tmpdir(), "vantorel-frames-"));
  let keep = false;
  const cases = [];
  // Demo times in different scenes and sections, the fade at the end among them; for the
  // glow, times at which it is not black at this size.
  const times = {final: [3.5, 62, 101.3, 188], scene: [3.5, 62, 101.3, 188], glow: [45, 62, 90, 160]};
  for (const target of ["final", "scene", "glow"])
    for (const time of times[target])
      cases.push({time, target, ...SIZE, args: ["--target", target]});
  // From 320 x 180 up the blur goes through its half-float tap grid.
  cases.push({time: 62, target: "glow", width: 320, height: 180, args: ["--target", "glow"]});
  // Each scene program through --scene, on the scene target: the later passes are those
  // above, and in the frame a difference of 1 in the scene and 1 in the glow may add up
  // to 2 (seen on 1 or 2 pixels in 2304).
  for (const [scene, sceneTime] of [["mandelbox_lights", 44], ["mandelbox_fly", 20],
                                    ["spheregrid_lights", 7.5], ["spherical_slicing_interleave", 31]])
    cases.push({time: 80, target: "scene", ...SIZE, scene, sceneTime,
                args: ["--target", "scene", "--scene", scene, "--scene-time", String(sceneTime)]});
  for (const c of cases) {
    const png = join(folder, "frame.png");
    execFileSync(exporter, ["frame", "--time", String(c.time), "--size", `${c.width}x${c.height}`,
                            ...c.args, "-o", png]);
    const native = readPng(png);
    const request = {time: c.time, width: c.width, height: c.height, target: c.target};
    if (c.scene) Object.assign(request, {scene: c.scene, sceneTime: c.sceneTime});
    const web = await page.evaluate(`window.vantorel.frame(${JSON.stringify(request)})`);
    const label = `${c.width}x${c.height} ${c.target} at ${c.time}` +
                  (c.scene ? ` (${c.scene} at ${c.sceneTime})` : "");
    if (web.width !== native.width || web.height !== native.height) {
      check(false, `${label}: web ${web.width}x${web.height}, native ${native.width}x${native.height}`);
      continue;
    }
    let agreeing = 0, largest = 0, lit = 0;
    for (let i = 0; i < native.width * native.height; i++) {
      let worst = 0;
      for (let k = 0; k < 3; k++) {
        worst = Math.max(worst, Math.abs(web.rgba[i * 4 + k] - native.rgb[i * 3 + k]));
        if (native.rgb[i * 3 + k] > 0) lit++;
      }
      if (worst <= 1) agreeing++;
      largest = Math.max(largest, worst);
    }
    const share = agreeing / (native.width * native.height);
    if (share < 0.999) {
      // Both pictures stay behind for a look (PPM, top row first).
      const name = `${c.target}_${c.time}${c.scene ? "_" + c.scene : ""}`;
      const header = Buffer.from(`P6\n${native.width} ${native.height}\n255\n`);
      const webRgb = Buffer.alloc(native.width * native.height * 3);
      for (let i = 0; i < native.width * native.height; i++)
        for (let k = 0; k < 3; k++) webRgb[i * 3 + k] = web.rgba[i * 4 + k];
      writeFileSync(join(folder, name + "_web.ppm"), Buffer.concat([header, webRgb]));
      writeFileSync(join(folder, name + "_native.ppm"), Buffer.concat([header, native.rgb]));
      keep = true;
    }
    check(share >= 0.999, `${label}: ${(share * 100).toFixed(2)}% of pixels within 1/255 ` +
                          `(largest difference ${largest}/255)`);
    // A black picture would agree with anything black: every case draws something.
    if (lit === 0) check(false, `${label}: the native picture is black; the case shows nothing`);
  }
  if (keep) console.log(`the pictures that differ are in ${folder}`);
  else rmSync(folder, {recursive: true, force: true});
}

async function checkSoundtrack(page, pcmPath) {
  const native = createHash("sha256").update(readFileSync(pcmPath)).digest("hex");
  const started = Date.now();
  const web = await page.evaluate("window.vantorel.soundtrackSha256()");
  check(web === native, `soundtrack made in the page: ${web}, native ${native} ` +
                        `(${((Date.now() - started) / 1000).toFixed(1)} s)`);
}

async function clickPlay(page) {
  await waitFor(page, "!document.getElementById('play').disabled", 180);
  const box = await page.evaluate(`(() => { const r = document.getElementById('play').getBoundingClientRect();
                                            return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()`);
  for (const type of ["mousePressed", "mouseReleased"])
    await page.send("Input.dispatchMouseEvent", {type, x: box.x, y: box.y, button: "left", clickCount: 1});
}

async function pressEscape(page) {
  for (const type of ["keyDown", "keyUp"])
    await page.send("Input.dispatchKeyEvent", {type, key: "Escape", code: "Escape", windowsVirtualKeyCode: 27});
}

// Demo time against wall time over about three seconds of the running show.
async function clockFollowsWallTime(page, label) {
  await waitFor(page, "window.vantorel.framesDrawn() > 2 && window.vantorel.lastDemoTime() > 0.45", 60);
  const demo0 = await page.evaluate("window.vantorel.lastDemoTime()");
  const wall0 = Date.now();
  await sleep(3000);
  const demo1 = await page.evaluate("window.vantorel.lastDemoTime()");
  const wall = (Date.now() - wall0) / 1000;
  const advanced = demo1 - demo0;
  check(Math.abs(advanced - wall) < 0.5,
        `${label}: the demo time advanced ${advanced.toFixed(3)} s in ${wall.toFixed(3)} s of wall time`);
}

async function checkShow(page) {
  check(await page.evaluate("!document.getElementById('start').hidden && !window.vantorel.running()"),
        "the page opens on its start view");
  await clickPlay(page);
  await waitFor(page, "window.vantorel.running() && window.vantorel.framesDrawn() > 0", 60);
  check(await page.evaluate("document.getElementById('start').hidden"), "Play hides the start view");
  const drawn = await page.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
  check(drawn[0] === SIZE.width && drawn[1] === SIZE.height,
        `the canvas draws at the size of ?size=: ${drawn[0]}x${drawn[1]}`);
  check(await page.evaluate("window.vantorel.soundDriver()") === "webaudio", "the sound plays through Web Audio");
  await clockFollowsWallTime(page, "with sound");
  await pressEscape(page);
  await waitFor(page, "!window.vantorel.running() && !document.getElementById('start').hidden", 30);
  const frames = await page.evaluate("window.vantorel.framesDrawn()");
  await sleep(500);
  check(await page.evaluate("window.vantorel.framesDrawn()") === frames,
        "Escape ends the show: the start view is back and no frame is drawn after it");

  // Without sound the show runs silent on the page's clock and says so: when there is no
  // Web Audio, and when its context never starts running.
  await page.evaluate("window.RealAudioContext = window.AudioContext; true");
  const silences = [
    ["no Web Audio", "window.AudioContext = function () { throw new Error('no sound here'); }"],
    ["the sound did not start", `window.AudioContext = class extends window.RealAudioContext {
       get state() { return "suspended"; } }`],
  ];
  for (const [reason, setUp] of silences) {
    const before = await page.evaluate("window.vantorel.framesDrawn()");
    await page.evaluate(setUp + "; true");
    await clickPlay(page);
    await waitFor(page, "window.vantorel.running() && window.vantorel.framesDrawn() > " + before, 60);
    await clockFollowsWallTime(page, `silent (${reason})`);
    const notice = await page.evaluate("document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent");
    check(notice.includes(reason) && notice.includes("running silent"), `the page says so: "${notice}"`);
    await pressEscape(page);
    await waitFor(page, "!window.vantorel.running() && !document.getElementById('start').hidden", 30);
  }

  // Without WebGL2 the show ends at once with the window's failure, shown on the start view.
  await page.evaluate(`HTMLCanvasElement.prototype.getContext = function () { return null; }; true`);
  await clickPlay(page);
  await waitFor(page, "!window.vantorel.running() && !document.getElementById('start').hidden", 30);
  const message = await page.evaluate("document.getElementById('message').textContent");
  check(message.includes("window_init()!") && message.includes("exit code 2"),
        `without WebGL2 the start view says: ${JSON.stringify(message)}`);
}

const [what, webDir, native] = process.argv.slice(2);
const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const browser = await openBrowser(what === "show" ? ["--autoplay-policy=no-user-gesture-required"] : []);
try {
  const page = await browser.openPage(`${base}?test&size=${SIZE.width}x${SIZE.height}`);
  if (what === "frames") await checkFrames(page, native);
  else if (what === "soundtrack") await checkSoundtrack(page, native);
  else if (what === "show") await checkShow(page);
  else throw new Error("unknown check: " + what);
} catch (error) {
  check(false, String(error.stack || error));
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);

// Drives the web build in headless Chromium (chromium.mjs) or Firefox ESR (firefox.mjs),
// with Node alone, and checks it against the native build.
//
// Usage: node web_check.mjs BROWSER CHECK[,CHECK...] WEB_DIR [--exporter PATH] [--soundtrack PCM]
// (one browser for all the checks named, each on a fresh page; Firefox needs a DISPLAY:
// tests/web/xvfb_run.sh gives it one). BROWSER is chromium or firefox; the checks:
//   frames        frame() against `vantorel-export frame`: the three targets at several
//                 demo times and each scene through its scene time (--exporter)
//   consecutive   runs of the show's own frames (window.vantorel.run) against the
//                 exporter's stills at their times, on each blur path and at 1280 x 720,
//                 with no GL error and nothing on the console (--exporter)
//   map-light     the test mode with ?light=map: runs of the show's own frames against the
//                 exporter's map-light stills on each blur path, with no GL error and
//                 nothing on the console; ?light=bogus makes frame() refuse (--exporter)
//   console       no GL error and no console warning over runs of frames at the other
//                 sizes the page offers and on the direct blur path
//   soundtrack    the soundtrack made in the page, and what its player plays of the pieces,
//                 equal the native PCM file (--soundtrack)
//   show          Play, enabled before the soundtrack is all made, starts the show, the clock
//                 follows the sound (also after waiting for the composer; then the silent
//                 fallbacks the wall clock), Escape returns to the start view
//   suspend       a suspended sound context: the demo time stands, a click or the page
//                 shown again resumes the same context
//   context-loss  a lost and restored WebGL context: said on the page, the same GL
//                 objects made again, the right picture at the sound's time (--exporter)
//   hidden        nothing drawn while hidden; the first frame shown is at the sound's time
//   clock         the page's clock probe: the figures of `vantorel-export clock`
//   pace          the show paced with a budget too small for this machine: Play steps down
//                 to the map light and a smaller scale, frameStats() (outside the test mode
//                 too), the start view and the console give the run's figures; ?exact keeps
//                 the full size and the exact light; a budget that is not a positive number
//                 is refused
import {execFile, execFileSync} from "node:child_process";
import {createHash} from "node:crypto";
import {createServer} from "node:http";
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {extname, join, normalize} from "node:path";
import {inflateSync} from "node:zlib";

import {openChromium} from "./chromium.mjs";
import {openFirefox} from "./firefox.mjs";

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

// Web RGBA pixels against the exporter's RGB picture: at least 99.9% of pixels within
// tolerance/255 in every channel, and the native picture not black. Pictures that differ
// stay in folder (PPM, top row first) under name; returns false then.
function comparePictures(label, web, native, folder, name, tolerance = 1) {
  if (web.width !== native.width || web.height !== native.height) {
    check(false, `${label}: web ${web.width}x${web.height}, native ${native.width}x${native.height}`);
    return true;
  }
  let agreeing = 0, largest = 0, lit = 0;
  for (let i = 0; i < native.width * native.height; i++) {
    let worst = 0;
    for (let k = 0; k < 3; k++) {
      worst = Math.max(worst, Math.abs(web.rgba[i * 4 + k] - native.rgb[i * 3 + k]));
      if (native.rgb[i * 3 + k] > 0) lit++;
    }
    if (worst <= tolerance) agreeing++;
    largest = Math.max(largest, worst);
  }
  const share = agreeing / (native.width * native.height);
  check(share >= 0.999, `${label}: ${(share * 100).toFixed(2)}% of pixels within ${tolerance}/255 ` +
                        `(largest difference ${largest}/255)`);
  // A black picture would agree with anything black: every case draws something.
  if (lit === 0) check(false, `${label}: the native picture is black; the case shows nothing`);
  if (share >= 0.999) return true;
  const header = Buffer.from(`P6\n${native.width} ${native.height}\n255\n`);
  const webRgb = Buffer.alloc(native.width * native.height * 3);
  for (let i = 0; i < native.width * native.height; i++)
    for (let k = 0; k < 3; k++) webRgb[i * 3 + k] = web.rgba[i * 4 + k];
  writeFileSync(join(folder, name + "_web.ppm"), Buffer.concat([header, webRgb]));
  writeFileSync(join(folder, name + "_native.ppm"), Buffer.concat([header, native.rgb]));
  return false;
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
    const name = `${c.target}_${c.time}${c.scene ? "_" + c.scene : ""}`;
    if (!comparePictures(label, web, native, folder, name)) keep = true;
  }
  if (keep) console.log(`the pictures that differ are in ${folder}`);
  else rmSync(folder, {recursive: true, force: true});
}

// The demo time that the clock gives for the whole milliseconds of time t, as the page's
// run() takes it: float(ms) * 0.001 + 0.42 in single precision.
function clockTime(t) {
  const ms = Math.round((t - 0.42) * 1000);
  return Math.fround(Math.fround(Math.fround(ms) * Math.fround(0.001)) + Math.fround(0.42));
}

// The exporter's still of a target at time t (a float, written so that strtof reads the
// same float back), with the exact or the map light.
function exportFrame(exporter, time, width, height, target, png, light = "exact") {
  return new Promise((resolve, reject) => {
    execFile(exporter, ["frame", "--time", time.toPrecision(9), "--size", `${width}x${height}`,
                        "--target", target, "--light", light, "-o", png],
             (error) => error ? reject(error) : resolve(readPng(png)));
  });
}

// What the page itself says on the console about the machine, not a fault: the show's hint
// for software renderers (Firefox names llvmpipe to the page; Chromium does not).
const machineNotes = [/vantorel: OpenGL draws in software here/];
const faults = (lines) => lines.filter((line) => !machineNotes.some((note) => note.test(line)));

// A run of the show's own frames in one context (window.vantorel.run) and what the console
// said meanwhile; the frames with the pictures of the targets named in read.
async function runFrames(page, width, height, times, read) {
  const since = page.problems.length;
  const started = Date.now();
  const result = await page.evaluate(`window.vantorel.run(${JSON.stringify({times, width, height, read})})`);
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  const drawn = result.frames.map((f) => f.time);
  const wanted = times.map(clockTime);
  check(drawn.length === wanted.length && drawn.every((t, i) => t === wanted[i]),
        `${width}x${height}: the show drew ${drawn.length} frames in a row at ${drawn.join(", ")} (${seconds} s)`);
  const errors = result.frames.map((f) => f.glErrors.map((e) => "0x" + e.toString(16)).join(" ") || "none");
  check(errors.every((e) => e === "none"), `${width}x${height}: the GL's errors after each frame: ${errors.join(", ")}`);
  const said = faults(page.problems.slice(since));
  check(said.length === 0, `${width}x${height}: no warning or error on the console over those frames` +
                           (said.length ? ":\n  " + said.slice(0, 8).join("\n  ") : ""));
  return result.frames;
}

// Two frames for the runs at the page's large sizes: their pictures glow brightly and draw
// in a few seconds there on a software renderer, where frames at other times take several
// times longer.
const largeSizeTimes = [164, 164.1];

// Consecutive frames of the show's own loop against the exporter's stills of the same
// times, on the blur's direct path (64 x 36: below 320 x 180), on its tap-grid path with
// row sums (320 x 180) and at the page's default size (1280 x 720, at largeSizeTimes).
// At 320 x 180 the scene and the glow are compared on their own: in the frame a difference
// of 1 in each adds up to 2 on some 0.2% of pixels (the sum of the glow's half-float taps
// differs in its last bit between the two GLs).
async function checkConsecutive(page, exporter) {
  await compareRuns(page, exporter, "exact", [
    {width: 64, height: 36, times: [3.5, 62, 90.3, 140.2, 188], read: {final: 1}},
    {width: 320, height: 180, times: [62, 90.3, 140.2], read: {glow: 1, scene: 1, final: 2}},
    {width: 1280, height: 720, times: largeSizeTimes, read: {final: 1}},
  ]);
}

// The same under the map light, on a page opened with ?light=map: each scene at 64 x 36,
// and one frame through the tap grid and row sums. An unknown light is refused. (The
// flight at 42: at 45 a difference of 1 in the scene and 1 in the glow add up to 2 on two
// pixels in the frame, under either light, at the edge of the tolerance.)
async function checkMapLight(page, exporter, openPage) {
  await compareRuns(page, exporter, "map", [
    {width: 64, height: 36, times: [3.5, 42, 62, 101.3, 140.2], read: {final: 1}},
    {width: 320, height: 180, times: [90.3], read: {glow: 1, scene: 1, final: 2}},
  ]);
  const bogus = await openPage("&light=bogus");
  let refusal = "";
  try {
    await bogus.evaluate(`window.vantorel.frame(${JSON.stringify({time: 62, ...SIZE, target: "final"})})`);
  } catch (error) {
    refusal = String(error.message || error);
  }
  check(refusal.includes("unknown light: bogus"), `?light=bogus: frame() refuses: ${refusal.split("\n")[0]}`);
}

// Runs of the show's own frames, each frame against the exporter's stills with the light.
async function compareRuns(page, exporter, light, runs) {
  const folder = mkdtempSync(join(tmpdir(), "vantorel-run-"));
  let keep = false;
  for (const {width, height, times, read} of runs) {
    // The exporter draws its stills while the page draws its run.
    const targets = Object.keys(read);
    let natives = Promise.resolve([]);
    for (const [i, t] of times.entries())
      for (const target of targets)
        natives = natives.then(async (done) => [...done, await exportFrame(
            exporter, clockTime(t), width, height, target, join(folder, `${width}_${i}_${target}.png`), light)]);
    natives.catch(() => {});  // (a failure is thrown where the stills are awaited)
    const frames = await runFrames(page, width, height, times, targets);
    const stills = await natives;
    for (const [i, frame] of frames.entries())
      for (const [k, target] of targets.entries()) {
        const picture = frame.pictures[target];
        const web = {...picture, rgba: Buffer.from(picture.rgba, "base64")};
        const label = `${width}x${height} ${target}, frame ${i + 1} of the run, at ${frame.time} (${light} light)`;
        if (!comparePictures(label, web, stills[i * targets.length + k], folder,
                             `run_${width}x${height}_${i + 1}_${target}`, read[target]))
          keep = true;
      }
  }
  if (keep) console.log(`the pictures that differ are in ${folder}`);
  else rmSync(folder, {recursive: true, force: true});
}

// No warning or error on the console over a run of the show's frames at the other sizes
// the page offers (1280 x 720 is in the consecutive check), and on the blur's direct path
// at a size of the grid's range that is not a multiple of 4. Two frames suffice: what a
// frame leaves bound meets the next one's draws.
// Each frame's glow is read back: Chromium hands the GL's messages to the console only at
// such a round trip, and drops those still on their way when the context goes.
async function checkConsole(page) {
  for (const [width, height] of [[960, 540], [1920, 1080], [322, 182]])
    await runFrames(page, width, height, largeSizeTimes, ["glow"]);
}

// The soundtrack's pieces as the composer made them, joined, and the sound that the page's
// player makes of them, waits for the composer included, both equal the native PCM file.
async function checkSoundtrack(page, pcmPath) {
  const native = createHash("sha256").update(readFileSync(pcmPath)).digest("hex");
  const started = Date.now();
  const web = await page.evaluate("window.vantorel.soundtrackSha256()");
  check(web === native, `soundtrack made in the page: ${web}, native ${native} ` +
                        `(${((Date.now() - started) / 1000).toFixed(1)} s)`);
  const played = await page.evaluate("window.vantorel.playedSha256()");
  check(played.sha256 === native && played.waits >= 2,
        `soundtrack played from its pieces (${played.waits} waits for the composer taken out): ${played.sha256}`);
}

async function clickPlay(page) {
  await waitFor(page, "!document.getElementById('play').disabled", 180);
  const box = await page.evaluate(`(() => { const r = document.getElementById('play').getBoundingClientRect();
                                            return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()`);
  await page.click(box.x, box.y);
}

const pressEscape = (page) => page.pressEscape();

// Over about three seconds of the running show, the demo time against the sound's time
// while the sound plays (it is the clock; Firefox's stand-in device here runs up to a
// tenth slower than the wall clock), both as a frame read them, else against the wall time.
async function clockFollows(page, label) {
  await waitFor(page, "window.vantorel.framesDrawn() > 2 && window.vantorel.lastDemoTime() > 0.45", 60);
  const read = `window.vantorel.nextFrame().then((f) => [f.time, f.soundTime, f.drawnAt])`;
  const [demo0, sound0, wall0] = await page.evaluate(read);
  await sleep(3000);
  const [demo1, sound1, wall1] = await page.evaluate(read);
  const advanced = demo1 - demo0, wall = (wall1 - wall0) / 1000;
  const sound = sound0 === null ? null : sound1 - sound0;
  const told = `${label}: the demo time advanced ${advanced.toFixed(3)} s in ${wall.toFixed(3)} s of wall time`;
  if (sound === null) check(Math.abs(advanced - wall) < 0.5, told);
  else check(Math.abs(advanced - sound) < 0.05, `${told}, the sound ${sound.toFixed(3)} s`);
}

async function checkShow(page) {
  check(await page.evaluate("!document.getElementById('start').hidden && !window.vantorel.running()"),
        "the page opens on its start view");
  await waitFor(page, "window.vantorel.playEnabled() !== null", 180);
  const made = await page.evaluate("window.vantorel.playEnabled()");
  check(made >= await page.evaluate("window.vantorel.leadFrames") && made < 8663314,
        `Play is enabled before the soundtrack is made, with ${(made / 44100).toFixed(1)} s of it`);
  await clickPlay(page);
  await waitFor(page, "window.vantorel.running() && window.vantorel.framesDrawn() > 0", 60);
  check(await page.evaluate("document.getElementById('start').hidden"), "Play hides the start view");
  const drawn = await page.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]");
  check(drawn[0] === SIZE.width && drawn[1] === SIZE.height,
        `the canvas draws at the size of ?size=: ${drawn[0]}x${drawn[1]}`);
  check(await page.evaluate("window.vantorel.soundDriver()") === "webaudio", "the sound plays through Web Audio");
  await clockFollows(page, "with sound");
  await pressEscape(page);
  await waitFor(page, "!window.vantorel.running() && !document.getElementById('start').hidden", 30);
  const frames = await page.evaluate("window.vantorel.framesDrawn()");
  await sleep(500);
  check(await page.evaluate("window.vantorel.framesDrawn()") === frames,
        "Escape ends the show: the start view is back and no frame is drawn after it");

  // A composer slower than the sound: the player, given the lead alone, plays it and waits
  // for more with the demo time held at its end and frames still drawn, says so, and goes
  // on with the sound when more comes.
  const lead = await page.evaluate("window.vantorel.leadFrames");
  await page.evaluate(`window.vantorel.holdSoundtrack(${lead}), true`);
  await clickPlay(page);
  await waitFor(page, "window.vantorel.running() && !document.getElementById('notice').hidden", 60);
  // (The notice comes when the player runs dry; what it played before is heard a little later.)
  await sleep(500);
  const [t0, f0] = await page.evaluate("[window.vantorel.lastDemoTime(), window.vantorel.framesDrawn()]");
  await sleep(1500);
  const [t1, f1, notice] = await page.evaluate(
      "[window.vantorel.lastDemoTime(), window.vantorel.framesDrawn(), document.getElementById('notice').textContent]");
  const end = lead / 44100 + 0.42;
  check(t1 - t0 < 0.001 && t1 <= end + 0.01 && t1 > end - 0.5 && f1 > f0 && notice.includes("waiting"),
        `waiting for the composer at the lead's end (${end.toFixed(3)}), the demo time stands (${t0} -> ${t1}), ` +
        `${f1 - f0} frames are drawn, the page says "${notice}"`);
  await page.evaluate("window.vantorel.holdSoundtrack(Infinity), true");
  // The page hears that the player goes on (the notice goes) a moment after it does; the
  // demo time then catches up with the sound over the clock's smoothing (100 ms).
  await waitFor(page, "document.getElementById('notice').hidden", 30);
  await sleep(300);
  check(await page.evaluate("window.vantorel.soundDriver() === 'webaudio'"), "the sound goes on through Web Audio");
  await clockFollows(page, "after the wait");
  await pressEscape(page);
  await waitFor(page, "!window.vantorel.running() && !document.getElementById('start').hidden", 30);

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
    await clockFollows(page, `silent (${reason})`);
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

// Command line: BROWSER CHECK[,CHECK...] WEB_DIR [--exporter PATH] [--soundtrack PCM]
// ---- the page as browsers live: a paused sound, a lost picture, a hidden tab ------------

// Starts the show at SIZE and waits until it has run past its first second and a half.
async function playAWhile(page) {
  await clickPlay(page);
  await waitFor(page, "window.vantorel.running() && window.vantorel.lastDemoTime() > 1.5", 60);
  check(await page.evaluate("window.vantorel.soundDriver()") === "webaudio", "the sound plays through Web Audio");
}

async function endShow(page) {
  await pressEscape(page);
  await waitFor(page, "!window.vantorel.running() && !document.getElementById('start').hidden", 30);
}

// The demo time stands still and frames go on while the sound's context is suspended;
// it then goes on with the same context, on a click and on the page being shown again.
async function checkSuspend(page) {
  await playAWhile(page);
  await page.evaluate("window.pausedContext = window.vantorel.audioContext(); true");
  for (const resumer of ["a click", "the page shown again"]) {
    await page.evaluate("window.pausedContext.suspend().then(() => true)");
    const [t0, f0] = await page.evaluate("[window.vantorel.lastDemoTime(), window.vantorel.framesDrawn()]");
    await sleep(2500);
    const [t1, f1, state] = await page.evaluate(
        "[window.vantorel.lastDemoTime(), window.vantorel.framesDrawn(), window.pausedContext.state]");
    check(state === "suspended" && t1 - t0 < 0.01 && f1 > f0,
          `while the sound is suspended for 2.5 s the demo time stands (${t0} -> ${t1}) and ` +
          `${f1 - f0} frames are drawn (state ${state})`);
    if (resumer === "a click") {
      await page.click(5, 5);
    } else {
      await page.hide();
      await sleep(300);
      await page.show();
    }
    await waitFor(page, "window.pausedContext.state === 'running'", 10);
    const same = await page.evaluate("window.vantorel.audioContext() === window.pausedContext && " +
                                     "window.vantorel.soundDriver() === 'webaudio' && document.getElementById('notice').hidden");
    check(same, `${resumer} resumes the same context, with no notice of silence`);
    await clockFollows(page, `after ${resumer}`);
  }
  await endShow(page);
}

// A lost context: the page says so and draws nothing; restored, it makes the same GL
// objects again, its clock has gone on meanwhile, and it draws the right picture at the
// sound's time, with nothing on the console beyond the loss itself.
async function checkContextLoss(page, exporter) {
  await playAWhile(page);
  const objects = await page.evaluate("window.vantorel.glObjects()");
  const since = page.problems.length;
  await page.evaluate(`window.loser = document.getElementById('canvas').getContext('webgl2')
                         .getExtension('WEBGL_lose_context'); window.loser.loseContext(); true`);
  await waitFor(page, "!document.getElementById('picture-lost').hidden", 10);
  const [t0, f0] = await page.evaluate("[window.vantorel.lastDemoTime(), window.vantorel.framesDrawn()]");
  await sleep(1000);
  check(await page.evaluate("window.vantorel.framesDrawn()") === f0, "while the context is lost the page says so and draws nothing");
  // The first frame after the restore: asked for while the context is lost.
  const first = page.evaluate("window.vantorel.nextFrame()");
  await page.evaluate("window.loser.restoreContext(); true");
  const restored = await first;
  // (The loss lasts over a second of wall time; Firefox's stand-in sound device here may run
  // a tenth slower than that.)
  check(restored.framesDrawn === f0 + 1 && restored.time - t0 > 0.5,
        `restored, the first frame (frame ${restored.framesDrawn}, lost after ${f0}) is at a time that went on ` +
        `meanwhile: ${restored.time} (lost at ${t0})`);
  // The first frames make the programs again. A gap to the sound's time that opens there
  // (0.19 s was seen once, in Firefox) the clock closes smoothly: a few frames on, the two
  // agree.
  await waitFor(page, `document.getElementById('picture-lost').hidden && window.vantorel.framesDrawn() > ${f0 + 3}`, 30);
  const frame = await page.evaluate("window.vantorel.nextFrame({read: ['final']})");
  check(Math.abs(frame.time - frame.soundTime) < 0.1,
        `a few frames on, the show draws at the sound's time: ${frame.time} (the sound at ${frame.soundTime.toFixed(3)})`);
  const after = await page.evaluate("window.vantorel.glObjects()");
  check(JSON.stringify(after) === JSON.stringify(objects),
        `the same GL objects after the restore: ${JSON.stringify(after)} (before ${JSON.stringify(objects)})`);
  const folder = mkdtempSync(join(tmpdir(), "vantorel-restored-"));
  const native = await exportFrame(exporter, frame.time, SIZE.width, SIZE.height, "final", join(folder, "frame.png"));
  const picture = frame.pictures.final;
  if (comparePictures(`${SIZE.width}x${SIZE.height} final after the restore, at ${frame.time}`,
                      {...picture, rgba: Buffer.from(picture.rgba, "base64")}, native, folder, "restored"))
    rmSync(folder, {recursive: true, force: true});
  else console.log(`the pictures that differ are in ${folder}`);
  await endShow(page);
  // The browser's own word on the loss that the test made is no fault of the page's.
  const said = faults(page.problems.slice(since)).filter((line) => !/CONTEXT_LOST_WEBGL: loseContext|context lost/i.test(line));
  check(said.length === 0, "no other warning or error on the console" + (said.length ? ":\n  " + said.slice(0, 8).join("\n  ") : ""));
}

// A hidden page draws nothing; shown again, its next frame is at the sound's time.
async function checkHidden(page) {
  await playAWhile(page);
  await page.hide();
  await sleep(300);
  const [t0, f0] = await page.evaluate("[window.vantorel.lastDemoTime(), window.vantorel.framesDrawn()]");
  await sleep(2000);
  const f1 = await page.evaluate("window.vantorel.framesDrawn()");
  check(f1 === f0, `no frame is drawn while the page is hidden (${f1 - f0} drawn)`);
  // The first frame after the page is shown again: asked for while it is hidden.
  const next = page.evaluate("window.vantorel.nextFrame()");
  await sleep(300);
  await page.show();
  const frame = await next;
  check(frame.framesDrawn === f1 + 1 && frame.time - t0 > 2 && Math.abs(frame.time - frame.soundTime) < 0.1,
        `shown again, the first frame (frame ${frame.framesDrawn}, hidden after ${f1}) is at the sound's time: ${frame.time} (hidden at ${t0}, ` +
        `the sound at ${frame.soundTime.toFixed(3)})`);
  await endShow(page);
}

// The page's clock probe over four seconds: the figures of `vantorel-export clock`. The
// demo time never steps back and advances with the sound (Firefox's stand-in sound device
// here runs slower than the wall clock under load).
async function checkClock(page) {
  const started = Date.now();
  const report = await page.evaluate("window.vantorel.clockProbe(4)");
  console.log("   " + Object.entries(report).map(([k, v]) => `${k} ${typeof v === "number" ? +v.toFixed(3) : v}`).join(", "));
  check(report.driver === "webaudio" && report.backward_steps === 0,
        `the clock on ${report.driver}: ${report.backward_steps} backward steps, largest jump ` +
        `${report.largest_jump_ms.toFixed(3)} ms, longest stall ${report.longest_stall_ms.toFixed(3)} ms ` +
        `(${Date.now() - started} ms)`);
  check(Math.abs(report.advanced_s - report.sound_s) < 0.05,
        `it advanced ${report.advanced_s.toFixed(3)} s with the sound's ${report.sound_s.toFixed(3)} s ` +
        `in ${report.wall_s.toFixed(3)} s of wall time`);
}

// ---- the pace: scale and light chosen from the frame times ------------------------------

// A frame budget no renderer meets at SIZE (50 microseconds): the pace keeper steps down as
// far as it goes.
const TINY_BUDGET = "0.05";

// The figures of the end line ("N frames, median M ms, scale A-B[, map light]") in text.
function endLineFigures(text) {
  const m = /(\d+) frames, median ([\d.]+) ms, scale ([\d.]+)-([\d.]+)(, map light)?/.exec(text);
  return m && {frames: +m[1], medianMs: +m[2], scaleMin: +m[3], scaleMax: +m[4], mapLight: !!m[5]};
}

// The start view's figures after a run and the end line on the console against frameStats()
// (said to 0.1 ms and 0.01 of scale).
function checkFiguresSaid(page, stats, label) {
  const said = endLineFigures(stats.lastRun);
  const agree = (figures) => figures !== null && figures.frames === stats.frames &&
      Math.abs(figures.medianMs - stats.medianMs) <= 0.051 && Math.abs(figures.scaleMin - stats.scaleMin) <= 0.0051 &&
      Math.abs(figures.scaleMax - stats.scaleMax) <= 0.0051 && figures.mapLight === stats.mapLight;
  check(!stats.lastRunHidden && stats.lastRun.startsWith("Last run: ") && agree(said),
        `${label}: the start view says "${stats.lastRun}"`);
  const line = page.console.find((l) => l.includes("vantorel: " + stats.lastRun.replace(/^Last run: /, "")));
  check(line !== undefined && agree(endLineFigures(line)), `${label}: the console says it too: ${line}`);
}

const statsAfterRun = `({...window.vantorel.frameStats(), lastRun: document.getElementById('last-run').textContent,
                        lastRunHidden: document.getElementById('last-run').hidden})`;

// (Only the page opened last is in front and draws: each page is done with before the next
// one opens.)
async function checkPace(page, openPage) {
  console.log("   EXT_disjoint_timer_query_webgl2: " + await page.evaluate(
      "document.createElement('canvas').getContext('webgl2').getExtension('EXT_disjoint_timer_query_webgl2') ? " +
      "'exposed (GPU times)' : 'not exposed (frame intervals)'"));

  // In the test mode a budget paces a run, each frame saying what it was drawn with: the
  // first at full size with the exact light, the last smaller with the map light. With
  // ?exact every frame keeps the full size and the exact light.
  const times = Array.from({length: 24}, (_, i) => 40 + i * 0.05);
  for (const [label, exact] of [[`?test&budget=${TINY_BUDGET}`, false], [`?test&budget=${TINY_BUDGET}&exact`, true]]) {
    const run = exact ? await openPage(`&budget=${TINY_BUDGET}&exact`) : page;
    const {frames} = await run.evaluate(`window.vantorel.run(${JSON.stringify({times, ...SIZE})})
                                           .then((r) => ({frames: r.frames.map((f) => [f.scale, f.light])}))`);
    const stats = await run.evaluate(statsAfterRun);
    const drawn = frames.map(([scale, light]) => `${scale.toFixed(2)}${light === "map" ? "m" : ""}`).join(" ");
    const [first, last] = [frames[0], frames[frames.length - 1]];
    const ok = exact ? frames.every(([scale, light]) => scale === 1 && light === "exact") &&
                           stats.scaleMin === 1 && stats.scaleMax === 1 && !stats.mapLight
                     : first[0] === 1 && first[1] === "exact" && last[0] < 1 && last[1] === "map" &&
                           stats.scaleMin === Math.min(...frames.map(([scale]) => scale)) && stats.mapLight;
    // (The frame after the last one asked for is drawn too, as Escape is heard.)
    check(ok && stats.frames >= times.length, `${label}: the frames' scales (m: map light): ${drawn}`);
    checkFiguresSaid(run, stats, label);
  }

  // Outside the test mode the show is paced: Play's frames step down from the exact light at
  // full size to the map light at a smaller scale.
  const plain = await openPage(`&budget=${TINY_BUDGET}`, "");
  check(await plain.evaluate("typeof window.vantorel.frameStats === 'function' && window.vantorel.run === undefined"),
        "outside the test mode window.vantorel has frameStats() alone");
  await clickPlay(plain);
  await waitFor(plain, "!document.getElementById('start').hidden || window.vantorel.frameStats().frames >= 30", 60);
  await pressEscape(plain);
  await waitFor(plain, "!document.getElementById('start').hidden", 30);
  const paced = await plain.evaluate(statsAfterRun);
  check(paced.frames >= 30 && paced.scaleMin < 1 && paced.scaleMax === 1 && paced.mapLight && paced.medianMs > 0,
        `?budget=${TINY_BUDGET}: ${paced.frames} frames, median ${paced.medianMs} ms, scale ${paced.scaleMin}-${paced.scaleMax}, ` +
        `map light ${paced.mapLight}`);
  checkFiguresSaid(plain, paced, `?budget=${TINY_BUDGET}`);

  // A budget that is not a positive number: run() and Play refuse it.
  for (const bad of ["0", "-4", "soon", ""]) {
    const refusing = await openPage(`&budget=${bad}`);
    let refusal = "";
    try {
      await refusing.evaluate(`window.vantorel.run(${JSON.stringify({times: [40], ...SIZE})})`);
    } catch (error) {
      refusal = String(error.message || error).split("\n")[0];
    }
    check(refusal.includes(`unknown budget: ${bad} `), `?budget=${bad}: run() refuses: ${refusal}`);
  }
  const refusing = await openPage("&budget=soon", "");
  await clickPlay(refusing);
  await sleep(300);
  const [message, startShown] = await refusing.evaluate(
      "[document.getElementById('message').textContent, !document.getElementById('start').hidden]");
  check(startShown && message.includes("unknown budget: soon"), `?budget=soon: Play refuses: ${JSON.stringify(message)}`);
}

const [browserName, checkNames, webDir, ...options] = process.argv.slice(2);
const option = (name) => { const i = options.indexOf(name); return i >= 0 ? options[i + 1] : undefined; };
const checks = {
  frames: (page) => checkFrames(page, option("--exporter")),
  consecutive: (page) => checkConsecutive(page, option("--exporter")),
  "map-light": (page, openPage) => checkMapLight(page, option("--exporter"), openPage),
  console: (page) => checkConsole(page),
  soundtrack: (page) => checkSoundtrack(page, option("--soundtrack")),
  show: (page) => checkShow(page),
  suspend: (page) => checkSuspend(page),
  "context-loss": (page) => checkContextLoss(page, option("--exporter")),
  hidden: (page) => checkHidden(page),
  clock: (page) => checkClock(page),
  pace: (page, openPage) => checkPace(page, openPage),
};
const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
let browser = null;
try {
  browser = await ({chromium: openChromium, firefox: openFirefox})[browserName]();
  // One browser for all the checks named; each has a fresh page.
  // A fresh test page (or, with mode "", one outside the test mode), with more of a query
  // where a check asks for it.
  const openPage = async (more = "", mode = "test&") => {
    const page = await browser.openPage(`${base}?${mode}size=${SIZE.width}x${SIZE.height}${more}`);
    // The page's script has run once window.vantorel exists.
    await waitFor(page, "typeof window.vantorel === 'object'", 60);
    return page;
  };
  const pageQuery = {"map-light": "&light=map", pace: `&budget=${TINY_BUDGET}`};
  for (const name of checkNames.split(",")) {
    if (!checks[name]) throw new Error("unknown check: " + name);
    console.log(`-- ${name} in ${browser.name}`);
    await checks[name](await openPage(pageQuery[name]), openPage);
  }
} catch (error) {
  check(false, String(error.stack || error));
} finally {
  if (browser) await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);

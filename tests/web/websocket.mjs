// A WebSocket client for text messages, on Node's http and net alone (Debian 12's Node has
// no WebSocket of its own): enough for WebDriver BiDi.
import {randomBytes} from "node:crypto";
import {request} from "node:http";

// Connects to a ws:// address; resolves to {send(text), close()}, calling onMessage(text)
// for each message and onClose() when the connection ends.
export function connectWebSocket(address, onMessage, onClose) {
  const url = new URL(address);
  return new Promise((resolve, reject) => {
    const upgrade = request({
      host: url.hostname, port: url.port, path: url.pathname + url.search,
      headers: {Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Version": "13",
                "Sec-WebSocket-Key": randomBytes(16).toString("base64")},
    });
    upgrade.on("error", reject);
    upgrade.on("response", (response) => reject(new Error(`${address}: HTTP ${response.statusCode}, no upgrade`)));
    upgrade.on("upgrade", (response, socket, head) => {
      let buffered = head;
      let pieces = [];  // the fragments of a message not yet complete
      socket.setNoDelay(true);
      const frame = (opcode, payload) => {
        // Client frames are masked; one frame a message.
        const mask = randomBytes(4);
        const length = payload.length;
        const header = length < 126 ? Buffer.from([0x80 | opcode, 0x80 | length])
                     : length < 65536 ? Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 255])
                     : Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | 127]),
                                      (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(length)); return b; })()]);
        const body = Buffer.from(payload);
        for (let i = 0; i < body.length; i++) body[i] ^= mask[i & 3];
        socket.write(Buffer.concat([header, mask, body]));
      };
      socket.on("data", (chunk) => {
        buffered = Buffer.concat([buffered, chunk]);
        for (;;) {
          if (buffered.length < 2) return;
          const fin = (buffered[0] & 0x80) !== 0, opcode = buffered[0] & 15;
          let length = buffered[1] & 127, at = 2;
          if (length === 126) {
            if (buffered.length < 4) return;
            length = buffered.readUInt16BE(2);
            at = 4;
          } else if (length === 127) {
            if (buffered.length < 10) return;
            length = Number(buffered.readBigUInt64BE(2));
            at = 10;
          }
          if (buffered.length < at + length) return;
          const payload = buffered.subarray(at, at + length);
          buffered = buffered.subarray(at + length);
          if (opcode === 8) { socket.end(); return; }
          if (opcode === 9) { frame(10, payload); continue; }
          if (opcode === 10) continue;
          pieces.push(Buffer.from(payload));
          if (fin) {
            const text = Buffer.concat(pieces).toString("utf8");
            pieces = [];
            onMessage(text);
          }
        }
      });
      socket.on("close", onClose);
      resolve({send: (text) => frame(1, Buffer.from(text, "utf8")), close: () => socket.end()});
    });
    upgrade.end();
  });
}

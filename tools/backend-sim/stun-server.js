// A minimal STUN server (binding requests only, RFC 5389) on loopback, so the
// ICE servers that /twilio/nts hands out are real and reachable here.
import { createSocket } from 'node:dgram';
import { isIPv4 } from 'node:net';

const BINDING_REQUEST = 0x0001;
const BINDING_SUCCESS = 0x0101;
const MAGIC_COOKIE = 0x2112a442;
const XOR_MAPPED_ADDRESS = 0x0020;
const HEADER_BYTES = 20;

/** Starts the server; resolves with {port, close()}. */
export function startStunServer({ host, port }) {
  const socket = createSocket(isIPv4(host) ? 'udp4' : 'udp6');
  socket.on('message', (message, remote) => {
    const answer = bindingAnswer(message, remote);
    if (answer) socket.send(answer, remote.port, remote.address);
  });
  return new Promise((resolve, reject) => {
    socket.once('error', reject);
    socket.bind(port, host, () => {
      resolve({ port: socket.address().port, close: () => new Promise((done) => socket.close(done)) });
    });
  });
}

/** The binding success answer to a binding request from remote, or undefined for anything else. */
export function bindingAnswer(message, remote) {
  if (message.length < HEADER_BYTES || message.readUInt16BE(0) !== BINDING_REQUEST) return undefined;
  if (message.readUInt32BE(4) !== MAGIC_COOKIE || !isIPv4(remote.address)) return undefined;
  const attribute = Buffer.alloc(12);
  attribute.writeUInt16BE(XOR_MAPPED_ADDRESS, 0);
  attribute.writeUInt16BE(8, 2);
  attribute.writeUInt8(0x01, 5); // IPv4 family
  attribute.writeUInt16BE(remote.port ^ (MAGIC_COOKIE >>> 16), 6);
  const address = remote.address.split('.').reduce((value, octet) => value * 256 + Number(octet), 0);
  attribute.writeUInt32BE((address ^ MAGIC_COOKIE) >>> 0, 8);
  const header = Buffer.alloc(HEADER_BYTES);
  header.writeUInt16BE(BINDING_SUCCESS, 0);
  header.writeUInt16BE(attribute.length, 2);
  header.writeUInt32BE(MAGIC_COOKIE, 4);
  message.copy(header, 8, 8, HEADER_BYTES); // transaction id
  return Buffer.concat([header, attribute]);
}

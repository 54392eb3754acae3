// The short hash under which the pairing screen shows an address: Bob
// Jenkins' one-at-a-time hash (32 bits) over the UTF-8 bytes, as 8 lowercase
// hexadecimal digits.

export function hashPublicIP(text: string | null | undefined): string | null {
  if (!text) return null;
  let h = 0;
  for (const byte of new TextEncoder().encode(text)) {
    h = (h + byte) >>> 0;
    h = (h + (h << 10)) >>> 0;
    h = (h ^ (h >>> 6)) >>> 0;
  }
  h = (h + (h << 3)) >>> 0;
  h = (h ^ (h >>> 11)) >>> 0;
  h = (h + (h << 15)) >>> 0;
  return h.toString(16).padStart(8, "0");
}

// Base64 (RFC 4648, with padding) of UTF-8 text, both ways. The browser's
// btoa/atob work on Latin-1 only, so text goes through its UTF-8 bytes.

export function encodeBase64Utf8(text: string): string {
  let binary = "";
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

/** Throws on text that is not Base64 or not UTF-8. */
export function decodeBase64Utf8(encoded: string): string {
  const bytes = Uint8Array.from(atob(encoded), (char) => char.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

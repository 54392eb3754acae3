// Base64 of UTF-8 text, both ways (atob/btoa alone only cover Latin-1).
export const encodeBase64 = (text) => btoa(String.fromCharCode(...new TextEncoder().encode(text)));
export const decodeBase64 = (base64) => new TextDecoder().decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));

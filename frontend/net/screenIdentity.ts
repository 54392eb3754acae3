// The screen's stable identity: a 12-character identifier made once per
// installation and kept in local storage, the device identifier (the user
// agent), and the details record that describes this kind of screen.
import { encodeBase64Utf8 } from "./base64";

export const SCREEN_ID_KEY = "plumo-screen-id";
const SCREEN_ID_ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const SCREEN_ID_LENGTH = 12;
const CANONICAL_SCREEN_ID = /^[A-Za-z0-9]{12}$/;

let screenIdentifier: string | undefined;

function readStoredScreenId(): string | null {
  try {
    return localStorage.getItem(SCREEN_ID_KEY);
  } catch (error) {
    console.warn("[getScreenIdentifier] localStorage not available, using in-memory storage", error);
    return null;
  }
}

function makeScreenId(): string {
  let id = "";
  for (let i = 0; i < SCREEN_ID_LENGTH; i++) {
    id += SCREEN_ID_ALPHABET[Math.floor(Math.random() * SCREEN_ID_ALPHABET.length)];
  }
  return id;
}

/** The screen identifier; made and stored on first use, then kept in memory. */
export function getScreenIdentifier(): string {
  if (screenIdentifier) return screenIdentifier;
  const stored = readStoredScreenId();
  if (stored !== null && CANONICAL_SCREEN_ID.test(stored)) {
    screenIdentifier = stored;
    return stored;
  }
  if (stored !== null) {
    console.warn(`[getScreenIdentifier] migrating legacy screen id "${stored}" to canonical format`);
  }
  const fresh = makeScreenId();
  try {
    localStorage.setItem(SCREEN_ID_KEY, fresh);
  } catch (error) {
    console.warn("[getScreenIdentifier] Could not save to localStorage, using in-memory storage", error);
  }
  screenIdentifier = fresh;
  return fresh;
}

/** Sent as query parameter deviceID. */
export function getDeviceIdentifier(): string {
  return navigator.userAgent;
}

export interface ScreenDetails {
  screen_type: string;
  screen_brand: string;
  screen_model: string;
  screen_os: string;
}

export const SCREEN_DETAILS: ScreenDetails = {
  screen_type: "desktop",
  screen_brand: "Plumo App",
  screen_model: "Desktop",
  screen_os: "Linux",
};

/** Compact JSON of the details, UTF-8, standard Base64 with padding. */
export function encodeScreenDetails(details: ScreenDetails = SCREEN_DETAILS): string {
  const ordered = {
    screen_type: details.screen_type,
    screen_brand: details.screen_brand,
    screen_model: details.screen_model,
    screen_os: details.screen_os,
  };
  return encodeBase64Utf8(JSON.stringify(ordered));
}

// Asks the backend whether an announced phone is present, at once and then
// every PHONE_PRESENCE_POLL_MS, until stopped: the home screen waits so for
// the phone it pairs with, the split screen for its second phone. A failed
// check changes nothing and is logged under the caller's tag; no answer
// arrives after the stop.
import { checkPhoneExists } from "./endpoints";

export const PHONE_PRESENCE_POLL_MS = 2000;

/** Starts polling; returns the function that stops it. */
export function pollPhonePresence(
  publicIP: string,
  privateIP: string,
  onAnswer: (present: boolean) => void,
  logTag: string,
): () => void {
  let active = true;
  const check = () => {
    checkPhoneExists(publicIP, privateIP).then(
      (present) => {
        if (active) onAnswer(present);
      },
      (failure: unknown) => console.warn(`[${logTag}] presence check failed`, failure),
    );
  };
  check();
  const timer = setInterval(check, PHONE_PRESENCE_POLL_MS);
  return () => {
    active = false;
    clearInterval(timer);
  };
}

// The Firebase client library's part of the set-up (see firebase.ts), kept in
// its own module so that the page loads the library only when it is used.
import { initializeApp, type FirebaseOptions } from "firebase/app";
import { getAnalytics } from "firebase/analytics";

/** Throws when the app or its Analytics refuses to start. */
export function startFirebaseAnalytics(config: FirebaseOptions): void {
  getAnalytics(initializeApp(config));
}

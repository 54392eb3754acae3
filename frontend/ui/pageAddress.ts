// Leaving the front end for another address (a store page, the legacy web
// app), kept in one place so that screens can be tested without navigating.

export function setPageAddress(url: string): void {
  window.location.href = url;
}

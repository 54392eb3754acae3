// The identifier of this browser tab: kept in session storage, so it survives
// a reload of the tab and is new for a new tab.
export const TAB_ID_KEY = "plumo-tab-id";

/** Up to 12 base-36 digits of a random fraction, never empty. */
export function makeTabIdentifier(): string {
  let id = "";
  while (id === "") id = Math.random().toString(36).slice(2, 14);
  return id;
}

export function getTabIdentifier(): string {
  try {
    const stored = sessionStorage.getItem(TAB_ID_KEY);
    if (stored) return stored;
  } catch {
    // Session storage unavailable: the tab gets a fresh identifier.
  }
  const id = makeTabIdentifier();
  try {
    sessionStorage.setItem(TAB_ID_KEY, id);
  } catch {
    // Kept for this page's life only.
  }
  return id;
}

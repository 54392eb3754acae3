// Leaves this front end for another web address (the legacy web app that
// phones of the first protocol generation need).
export function leaveFrontEnd(address: string): void {
  window.location.href = address;
}

// The four process-wide addresses the backend matches a screen by: its public
// IPv4 and IPv6, and the private IPs of the primary and the secondary phone.
// Overwritten, never cleared.

const addresses = {
  publicIPv4: "",
  publicIPv6: "",
  primaryPrivateIP: "",
  secondaryPrivateIP: "",
};

export const NetworkIdentity = {
  getPublicIPv4: () => addresses.publicIPv4,
  setPublicIPv4: (ip: string) => {
    addresses.publicIPv4 = ip;
  },
  getPublicIPv6: () => addresses.publicIPv6,
  setPublicIPv6: (ip: string) => {
    addresses.publicIPv6 = ip;
  },
  getPrimaryPrivateIP: () => addresses.primaryPrivateIP,
  setPrimaryPrivateIP: (ip: string) => {
    addresses.primaryPrivateIP = ip;
  },
  getSecondaryPrivateIP: () => addresses.secondaryPrivateIP,
  setSecondaryPrivateIP: (ip: string) => {
    addresses.secondaryPrivateIP = ip;
  },
};

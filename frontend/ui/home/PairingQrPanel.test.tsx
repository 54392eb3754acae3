// What the pairing panel shows for the last announced phone: the badge with
// its public IP's hash whenever there is one, the last-seen line only while
// the phone is recent, and the download page in the code until a grant comes.
import { ThemeProvider } from "@mui/material/styles";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { hashPublicIP } from "../../net/networkIdentity";
import { createAppTheme } from "../theme";
import { PairingQrPanel } from "./PairingQrPanel";
import { decodeQrSvg } from "./testing/qrSvgDecoder";

const grant = vi.hoisted(() => ({ qrUrl: null as string | null }));
vi.mock("./usePairGrant", () => ({
  usePairGrant: () => ({ qrUrl: grant.qrUrl, expiresAt: null, loading: false, error: null }),
}));

afterEach(cleanup);

function renderPanel(props: Parameters<typeof PairingQrPanel>[0]) {
  render(
    <ThemeProvider theme={createAppTheme("dark")}>
      <PairingQrPanel {...props} />
    </ThemeProvider>,
  );
}

const phone = {
  publicIP: "198.51.100.4",
  privateIP: "192.168.1.20",
  deviceType: "ios",
  timestamp: Date.now() - 30_000,
};

describe("PairingQrPanel", () => {
  it.each([
    { rule: "a recent phone shows badge and last-seen line", recent: true, lastSeen: true },
    { rule: "a stale phone shows the badge but no last-seen line", recent: false, lastSeen: false },
  ])("$rule", ({ recent, lastSeen }) => {
    renderPanel({ mostRecentResult: phone, recent, publicIP: "203.0.113.7" });
    expect(screen.getByTestId("ip-hash-badge").textContent).toBe(hashPublicIP("198.51.100.4"));
    expect(screen.queryByText(/^Trying to connect to a device seen 3\d seconds ago\.\.\.$/) !== null).toBe(lastSeen);
  });

  it("without an announced phone: no badge, no last-seen line, the three steps", () => {
    renderPanel({ mostRecentResult: undefined, recent: false, publicIP: null });
    expect(screen.queryByTestId("ip-hash-badge")).toBeNull();
    expect(screen.queryByText(/Trying to connect/)).toBeNull();
    const steps = screen.getAllByText(/./, { selector: "strong" }).map((node) => node.parentElement?.textContent);
    expect(steps).toEqual([
      "Install the app with the QR code above",
      "Connect to the same Wi-Fi with no VPN",
      "Tap Cast in the app and choose the screen",
    ]);
  });

  it.each([
    {
      rule: "while there is no grant the code leads to the download page",
      qrUrl: null,
      expected: "https://app.plumo.example/#/download",
    },
    {
      rule: "a grant's address is the code",
      qrUrl: "https://pair.example/g/Ab+c/d=e&f",
      expected: "https://pair.example/g/Ab+c/d=e&f",
    },
  ])("$rule", ({ qrUrl, expected }) => {
    grant.qrUrl = qrUrl;
    renderPanel({ mostRecentResult: undefined, recent: false, publicIP: "203.0.113.7" });
    const svg = screen.getByTestId("pairing-qr-tile").querySelector("svg")!;
    expect(decodeQrSvg(svg.outerHTML)).toBe(expected);
    // 36 bytes at level L need version 3 (29 modules; version 2 holds 32 bytes), and the view box is
    // the bare module grid: no quiet zone of its own.
    expect(svg.getAttribute("viewBox")).toBe("0 0 29 29");
  });
});

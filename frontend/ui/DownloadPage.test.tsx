import { act, render, screen } from "@testing-library/react";
import { ThemeProvider } from "@mui/material/styles";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DownloadPage } from "./DownloadPage";
import { createAppTheme } from "./theme";

const setPageAddress = vi.fn();
vi.mock("./pageAddress", () => ({ setPageAddress: (url: string) => setPageAddress(url) }));

const APP_STORE = "https://apps.apple.com/app/plumo/id0000000000";
const GOOGLE_PLAY = "https://play.google.com/store/apps/details?id=app.plumo.placeholder";
const AGENTS = {
  ios: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X)",
  android: "Mozilla/5.0 (Linux; Android 14; Pixel 8)",
  desktop: "Mozilla/5.0 (X11; Linux x86_64)",
};

function showPage(agent: keyof typeof AGENTS) {
  vi.spyOn(navigator, "userAgent", "get").mockReturnValue(AGENTS[agent]);
  return render(
    <ThemeProvider theme={createAppTheme("dark")}>
      <DownloadPage />
    </ThemeProvider>,
  );
}
const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
const buttons = () => screen.queryAllByRole("link").map((link) => [link.textContent, link.getAttribute("href")]);

beforeEach(() => {
  vi.useFakeTimers();
  setPageAddress.mockReset();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("download page", () => {
  it("shows a desktop both buttons at once, with no spinner, fallback line or redirect", () => {
    showPage("desktop");
    expect(screen.getByRole("heading").textContent).toBe("Get Plumo");
    expect(buttons()).toEqual([
      ["Download for iOS", APP_STORE],
      ["Download for Android", GOOGLE_PLAY],
    ]);
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(screen.queryByText("Automatic redirect not working?")).toBeNull();
    advance(10_000);
    expect(setPageAddress).not.toHaveBeenCalled();
  });

  it.each([
    { agent: "ios" as const, name: "iOS", store: APP_STORE },
    { agent: "android" as const, name: "Android", store: GOOGLE_PLAY },
  ])("sends $agent to its store after 1 s and shows the buttons after 3 s", ({ agent, name, store }) => {
    showPage(agent);
    expect(screen.getByRole("heading").textContent).toBe("Redirecting to Plumo...");
    expect(screen.getByText(`Redirecting to ${name} App Store...`)).toBeTruthy();
    expect(screen.getByRole("progressbar")).toBeTruthy();
    expect(buttons()).toEqual([]);

    advance(999);
    expect(setPageAddress).not.toHaveBeenCalled();
    advance(1);
    expect(setPageAddress).toHaveBeenCalledWith(store);

    advance(1999);
    expect(screen.getByRole("progressbar")).toBeTruthy();
    advance(1);
    expect(screen.queryByRole("progressbar")).toBeNull();
    expect(screen.getByText("Automatic redirect not working?")).toBeTruthy();
    expect(buttons()).toHaveLength(2);
    expect(setPageAddress).toHaveBeenCalledTimes(1);
  });

  it("cancels the redirect when the page is left within the first second", () => {
    const view = showPage("android");
    advance(500);
    view.unmount();
    advance(10_000);
    expect(setPageAddress).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
  });
});

import { describe, expect, it, vi } from "vitest";
import { createAppTheme } from "./theme";

describe("theme", () => {
  it.each([
    { flag: "true", primary: "#00ce93" },
    { flag: "false", primary: "#BFA71D" },
  ])("uses primary $primary when the production flag reads $flag", ({ flag, primary }) => {
    vi.stubEnv("VITE_PRODUCTION", flag);
    expect(createAppTheme("dark").palette.primary.main).toBe(primary);
  });

  it("darkens the secondary colour for hover by 0.7 per channel, truncated", () => {
    expect(createAppTheme("dark").palette.secondary.dark).toBe("rgb(21, 23, 23)");
  });

  it("offers the welcome variants and standard styles without extra letter spacing", () => {
    const { typography } = createAppTheme("dark");
    expect(typography.welcomeHero).toMatchObject({
      fontFamily: '"Space Grotesk", "Work Sans", sans-serif',
      fontWeight: 700,
      fontSize: "clamp(1.6rem, min(3.8vw, 4vh), 3.2rem)",
      lineHeight: 1.1,
    });
    expect(typography.button).toMatchObject({ fontWeight: 500, textTransform: "uppercase", letterSpacing: "normal" });
    expect(typography.fontFamily).toBe('"Work Sans", sans-serif');
  });
});

import { describe, expect, it } from "vitest";
import { retryDelayMs } from "./retrySchedule";

describe("retry schedule after failed start-up reads", () => {
  it.each([
    [1, 3000],
    [2, 3000],
    [10, 3000],
    [11, 6000],
    [12, 12000],
    [13, 24000],
    [14, 30000],
    [100, 30000],
  ])("waits the right time after %i failures in a row", (failures, delay) => {
    expect(retryDelayMs(failures)).toBe(delay);
  });

  it("keeps the backend reachable within 5 s of its return through the first half minute", () => {
    let elapsed = 0;
    for (let failures = 1; elapsed < 30000; failures++) {
      expect(retryDelayMs(failures)).toBeLessThanOrEqual(3000);
      elapsed += retryDelayMs(failures);
    }
  });
});

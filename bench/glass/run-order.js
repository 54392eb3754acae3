// The order the receivers run in, round by round: a seeded shuffle, turned
// one place further each round, so that over as many rounds as receivers each
// runs once in every position (a receiver that always ran first, on a machine
// still settling from the last case, would be measured unfairly), and the
// same seed repeats the same order.

/** A pseudo-random generator of numbers in [0, 1) from a 32-bit seed (mulberry32). */
export function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

/** The receivers' order in round (1-based) under seed. */
export function receiverOrder(receivers, round, seed) {
  const random = seededRandom(seed);
  const shuffled = [...receivers];
  for (let i = shuffled.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [shuffled[i], shuffled[j]] = [shuffled[j], shuffled[i]];
  }
  const turn = (round - 1) % Math.max(shuffled.length, 1);
  return [...shuffled.slice(turn), ...shuffled.slice(0, turn)];
}

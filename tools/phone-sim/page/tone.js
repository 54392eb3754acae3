// The phone's sound, from WebAudio, as an audio track: a steady sine tone, or
// silence broken by short beeps of that tone started on demand, whose onset a
// benchmark times at the screen's audio output (beep() answers the wall-clock
// time it was started at).
const LEVEL = 0.5;
const BEEP_SECONDS = 0.1;

/** mode: 'steady' or 'beeps'. Answers {track, beep(), stop()}. */
export function startTone(frequency, mode = 'steady') {
  const context = new AudioContext();
  const oscillator = new OscillatorNode(context, { type: 'sine', frequency });
  const gain = new GainNode(context, { gain: mode === 'steady' ? LEVEL : 0 });
  const destination = context.createMediaStreamDestination();
  oscillator.connect(gain).connect(destination);
  oscillator.start();
  context.resume();
  const [track] = destination.stream.getAudioTracks();
  return {
    track,
    beep() {
      const at = context.currentTime;
      gain.gain.setValueAtTime(LEVEL, at);
      gain.gain.setValueAtTime(0, at + BEEP_SECONDS);
      return Date.now();
    },
    stop: () => context.close(),
  };
}

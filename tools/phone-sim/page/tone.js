// The phone's sound: a steady sine tone from WebAudio, as an audio track.
export function startTone(frequency) {
  const context = new AudioContext();
  const oscillator = new OscillatorNode(context, { type: 'sine', frequency });
  const gain = new GainNode(context, { gain: 0.5 });
  const destination = context.createMediaStreamDestination();
  oscillator.connect(gain).connect(destination);
  oscillator.start();
  context.resume();
  const [track] = destination.stream.getAudioTracks();
  return { track, stop: () => context.close() };
}

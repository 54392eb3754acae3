// The phone's side of one WebRTC negotiation: takes the screen's offer,
// answers it with the picture and tone as send-only tracks, and trades ICE
// candidates. Remote candidates that arrive before the offer is applied wait
// for it, and local ones wait until the answer is out (startTrickle), so the
// screen always has the answer before the phone's first candidate.
// The sender would use the offer's first video codec; the phone picks H.264
// instead whenever the offer allows it, as phones with hardware H.264 do, or
// the codec it is told to send with (a benchmark compares codecs).

/** The negotiated codec named `name` to send with (H.264: packetization mode 1 first), or undefined. */
function preferredCodec(codecs, name) {
  const named = codecs.filter((codec) => codec.mimeType === `video/${name}`);
  return named.find((codec) => /packetization-mode=1/.test(codec.sdpFmtpLine ?? '')) ?? named[0];
}

export class AnsweringPeer {
  /**
   * tracks: {video, audio (null without sound)}; onCandidate(json); onStateChange(state);
   * send: {codec ('H264' or 'VP8'), maxBitrate (bit/s)?}, how the picture goes out.
   */
  constructor({ tracks, iceServers, send = { codec: 'H264' }, onCandidate, onStateChange }) {
    this.tracks = tracks;
    this.send = send;
    this.pc = new RTCPeerConnection({ iceServers, bundlePolicy: 'max-bundle' });
    this.remoteApplied = false;
    this.waitingCandidates = [];
    this.onCandidate = onCandidate;
    this.localCandidates = [];
    this.pc.onicecandidate = ({ candidate }) => {
      if (!candidate) return;
      const json = { candidate: candidate.candidate, sdpMid: candidate.sdpMid, sdpMLineIndex: candidate.sdpMLineIndex };
      if (this.localCandidates) this.localCandidates.push(json);
      else onCandidate(json);
    };
    this.pc.onconnectionstatechange = () => onStateChange(this.pc.connectionState);
  }

  /** Applies the offer and answers the answer's {sdp, type}. */
  async answer(offerSdp) {
    await this.pc.setRemoteDescription({ type: 'offer', sdp: offerSdp });
    const stream = new MediaStream([this.tracks.video, this.tracks.audio].filter(Boolean));
    for (const transceiver of this.pc.getTransceivers()) {
      const track = this.tracks[transceiver.receiver.track.kind];
      // A phone without sound sends nothing on the audio line.
      transceiver.direction = track ? 'sendonly' : 'inactive';
      if (!track) continue;
      await transceiver.sender.replaceTrack(track);
      transceiver.sender.setStreams(stream);
    }
    await this.pc.setLocalDescription(await this.pc.createAnswer());
    await this.#tuneVideoSender();
    this.remoteApplied = true;
    for (const candidate of this.waitingCandidates.splice(0)) await this.pc.addIceCandidate(candidate);
    return { sdp: this.pc.localDescription.sdp, type: this.pc.localDescription.type };
  }

  async #tuneVideoSender() {
    const sender = this.pc.getSenders().find((candidate) => candidate.track?.kind === 'video');
    const parameters = sender.getParameters();
    const codec = preferredCodec(parameters.codecs, this.send.codec);
    parameters.encodings.forEach((encoding) => {
      if (codec) encoding.codec = codec;
      if (this.send.maxBitrate) encoding.maxBitrate = this.send.maxBitrate;
    });
    // A test picture's details matter more than its motion: keep the size, drop frames under load.
    parameters.degradationPreference = 'maintain-resolution';
    await sender.setParameters(parameters);
  }

  /** Sends the local candidates gathered so far, and each later one at once. */
  startTrickle() {
    const gathered = this.localCandidates;
    this.localCandidates = undefined;
    gathered.forEach(this.onCandidate);
  }

  async addCandidate(candidate) {
    if (this.remoteApplied) await this.pc.addIceCandidate(candidate);
    else this.waitingCandidates.push(candidate);
  }

  /**
   * Outgoing video: codec, frames captured, encoded (key frames among them) and sent, the bytes of encoded
   * video sent, the resolution, how
   * the receiver asked to repair losses (NACKs and the packets sent again for them, key-frame requests, as
   * PLIs and FIRs), what the receiver's reports say (packets lost, round-trip time in seconds), and what
   * held the sender back: seconds limited by CPU or by bandwidth, and its estimate of the bandwidth (bit/s).
   */
  async videoStats() {
    const report = await this.pc.getStats();
    const entries = [...report.values()];
    const outbound = entries.find((entry) => entry.type === 'outbound-rtp' && entry.kind === 'video');
    if (!outbound) return null;
    const source = report.get(outbound.mediaSourceId);
    const remote = report.get(outbound.remoteId) ?? {};
    const pair = entries.find(
      (entry) => entry.type === 'candidate-pair' && entry.nominated && entry.state === 'succeeded',
    );
    const limited = outbound.qualityLimitationDurations ?? {};
    return {
      codec: report.get(outbound.codecId)?.mimeType ?? null,
      framesCaptured: source?.frames ?? 0,
      framesEncoded: outbound.framesEncoded ?? 0,
      keyFramesEncoded: outbound.keyFramesEncoded ?? 0,
      framesSent: outbound.framesSent ?? 0,
      // Encoded video out, without packet headers and without what was sent again.
      bytesSent: (outbound.bytesSent ?? 0) - (outbound.retransmittedBytesSent ?? 0),
      frameWidth: outbound.frameWidth ?? 0,
      frameHeight: outbound.frameHeight ?? 0,
      nackCount: outbound.nackCount ?? 0,
      retransmittedPacketsSent: outbound.retransmittedPacketsSent ?? 0,
      keyFrameRequests: (outbound.pliCount ?? 0) + (outbound.firCount ?? 0),
      pliCount: outbound.pliCount ?? 0,
      firCount: outbound.firCount ?? 0,
      packetsLostReported: remote.packetsLost ?? 0,
      roundTripTime: remote.roundTripTime ?? null,
      cpuLimitedSeconds: limited.cpu ?? 0,
      bandwidthLimitedSeconds: limited.bandwidth ?? 0,
      availableOutgoingBitrate: pair?.availableOutgoingBitrate ?? null,
    };
  }

  close() {
    this.pc.close();
  }
}

/*
 * Flattens one statistics report into a JSON object for display. It picks the last video and audio
 * streams in the report, follows ids from entry to entry to find the codec and the candidate pair,
 * and adds the frame counts kept outside the report. The helpers hand around pointers into the
 * report's own entries, with null for an absent one, so a missing piece ends as zero, null, an
 * empty text or "?" and not as an error.
 */
#include "statistics_summary.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace plumo {
namespace {

// Takes the optional that text() returns as it is, so a missing reference and one that matches no
// entry both give null.
const sdk::StatsEntry *entry_with_id(const sdk::StatsReport &report, const std::optional<std::string> &id) {
  if (!id) return nullptr;
  const auto found = std::find_if(report.begin(), report.end(), [&](const auto &entry) { return entry.id == *id; });
  return found == report.end() ? nullptr : &*found;
}

// The newest inbound stream of `kind` (a later entry replaces an earlier one).
const sdk::StatsEntry *inbound(const sdk::StatsReport &report, const char *kind) {
  const sdk::StatsEntry *newest = nullptr;
  for (const auto &entry : report) {
    if (entry.type == "inbound-rtp" && entry.text("kind") == kind) newest = &entry;
  }
  return newest;
}

double number_or_zero(const sdk::StatsEntry *entry, const char *name) {
  return entry != nullptr ? entry->number(name).value_or(0) : 0;
}

// "H264" from "video/H264", given on the stream or on its codec's entry.
std::string codec_name(const sdk::StatsReport &report, const sdk::StatsEntry *video) {
  if (video == nullptr) return "";
  const sdk::StatsEntry *codec = entry_with_id(report, video->text("codecId"));
  auto mime = video->text("mimeType");
  if (!mime && codec != nullptr) mime = codec->text("mimeType");
  // "video/H264" has its slash at 5, so the text from 6 on is kept. Without a slash, find gives
  // npos, which plus 1 wraps to 0, and the whole text is kept.
  return mime ? mime->substr(mime->find('/') + 1) : "";
}

std::string candidate_text(const sdk::StatsEntry *candidate) {
  if (candidate == nullptr) return "?";
  const auto port = candidate->number("port");
  // Numbers are stored as doubles, so the port is rounded to an integer first; to_string on the
  // double would print decimals.
  return candidate->text("address").value_or("?") + ":" + (port ? std::to_string(std::lround(*port)) : "?") + " " +
         candidate->text("candidateType").value_or("");
}

// The pair the transport selected; else the nominated one; else the only one.
const sdk::StatsEntry *selected_pair(const sdk::StatsReport &report) {
  for (const auto &entry : report) {
    if (entry.type != "transport") continue;
    // A transport that names no pair, or one that is not in the report, does not end the search:
    // the next transport is tried.
    if (const auto *pair = entry_with_id(report, entry.text("selectedCandidatePairId"))) return pair;
  }
  std::vector<const sdk::StatsEntry *> pairs;
  for (const auto &entry : report) {
    if (entry.type == "candidate-pair") pairs.push_back(&entry);
  }
  const auto nominated = std::find_if(pairs.begin(), pairs.end(), [](const auto *pair) {
    // StatsValue has no boolean, so the flag is read as a number. A pair in state "succeeded"
    // counts as well, and the first match in report order wins.
    return pair->number("nominated").value_or(0) != 0 || pair->text("state") == "succeeded";
  });
  if (nominated != pairs.end()) return *nominated;
  // With several pairs and no sign of which is in use, none is named.
  return pairs.size() == 1 ? pairs.front() : nullptr;
}

std::string candidate_pair_text(const sdk::StatsReport &report) {
  const sdk::StatsEntry *pair = selected_pair(report);
  if (pair == nullptr) return "";
  const sdk::StatsEntry *local = entry_with_id(report, pair->text("localCandidateId"));
  const sdk::StatsEntry *remote = entry_with_id(report, pair->text("remoteCandidateId"));
  const std::string protocol = local != nullptr ? local->text("protocol").value_or("") : "";
  return candidate_text(local) + " <-> " + candidate_text(remote) + (protocol.empty() ? "" : " " + protocol);
}

}  // namespace

nlohmann::ordered_json statistics_summary(const sdk::StatsReport &report, const FramePathCounters::Totals &frames,
                                          double now_ms) {
  const sdk::StatsEntry *video = inbound(report, "video");
  const sdk::StatsEntry *audio = inbound(report, "audio");
  double packets = 0, lost = 0, bytes = 0, nacks = 0, retransmitted = 0;
  for (const sdk::StatsEntry *stream : {video, audio}) {
    packets += number_or_zero(stream, "packetsReceived");
    lost += number_or_zero(stream, "packetsLost");
    bytes += number_or_zero(stream, "bytesReceived");
    nacks += number_or_zero(stream, "nackCount");
    retransmitted += number_or_zero(stream, "retransmittedPacketsReceived");
  }
  nlohmann::ordered_json skew = nullptr;
  const auto video_playout = video != nullptr ? video->number("estimatedPlayoutTimestamp") : std::nullopt;
  const auto audio_playout = audio != nullptr ? audio->number("estimatedPlayoutTimestamp") : std::nullopt;
  // Positive when the video's timestamp is the larger: 1040 against 1000 gives 40. It stays JSON
  // null unless both are known, since 0 would read as perfect sync.
  if (video_playout && audio_playout) skew = *video_playout - *audio_playout;
  // Each inner list is a pair that starts with a string, which is what makes nlohmann build an
  // object here and not an array; ordered_json keeps the keys in this order.
  return {
      {"timestampMs", now_ms},
      {"codec", codec_name(report, video)},
      {"width", frames.width},
      {"height", frames.height},
      {"framesReceived", number_or_zero(video, "jitterBufferEmittedCount")},
      {"framesDecoded", frames.decoded},
      {"framesShown", frames.shown},
      {"videoJitterBufferDelay", number_or_zero(video, "jitterBufferDelay")},
      {"audioJitterBufferDelay", number_or_zero(audio, "jitterBufferDelay")},
      {"audioJitterBufferEmittedCount", number_or_zero(audio, "jitterBufferEmittedCount")},
      {"totalDisplayTime", frames.display_seconds},
      {"totalDecodeTime", number_or_zero(video, "totalDecodeTime")},
      {"framesDecodeTimed", number_or_zero(video, "framesDecoded")},
      {"avSkewMs", skew},
      {"packetsReceived", packets},
      {"packetsLost", lost},
      {"nackCount", nacks},
      {"retransmittedPacketsReceived", retransmitted},
      {"bytesReceived", bytes},
      {"candidatePair", candidate_pair_text(report)},
  };
}

}  // namespace plumo

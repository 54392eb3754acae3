/*
 * Turns webrtcbin's nested reply into flat entries of numbers and strings, then overwrites or adds
 * values measured elsewhere. stats_from_reply comes first, since the two add_ functions only edit
 * entries already in the report; add_receive_measurements belongs before add_decode_time, which
 * picks its entries by the kind that the former corrects. Streams are matched by SSRC, and one
 * playout estimate serves both the report and the audio-video skew.
 */
#include "receiver/sdk/gst/stats/stats_conversion.h"

#include <algorithm>
#include <optional>

#include "receiver/sdk/media_track.h"

namespace plumo::gst {
namespace {

// Numbers become doubles, so 64-bit counters are exact only up to 2^53. A type with no case here,
// such as a boolean or a nested structure, gives nullopt and the caller skips the field.
std::optional<sdk::StatsValue> to_stats_value(const GValue *value) {
  const GType type = G_VALUE_TYPE(value);
  switch (G_TYPE_FUNDAMENTAL(type)) {
    case G_TYPE_INT:
      return static_cast<double>(g_value_get_int(value));
    case G_TYPE_UINT:
      return static_cast<double>(g_value_get_uint(value));
    case G_TYPE_INT64:
      return static_cast<double>(g_value_get_int64(value));
    case G_TYPE_UINT64:
      return static_cast<double>(g_value_get_uint64(value));
    case G_TYPE_DOUBLE:
      return g_value_get_double(value);
    case G_TYPE_FLOAT:
      return static_cast<double>(g_value_get_float(value));
    case G_TYPE_STRING:
      return std::string(g_value_get_string(value) ? g_value_get_string(value) : "");
    case G_TYPE_ENUM: {
      // The class must stay referenced while `enum_value` is read, as the value belongs to it; the
      // nick is copied before the unref. A number the enum does not define gives nullopt.
      GEnumClass *enum_class = static_cast<GEnumClass *>(g_type_class_ref(type));
      GEnumValue *enum_value = g_enum_get_value(enum_class, g_value_get_enum(value));
      std::optional<sdk::StatsValue> nick;
      if (enum_value != nullptr) nick = std::string(enum_value->value_nick);
      g_type_class_unref(enum_class);
      return nick;
    }
    default:
      return std::nullopt;
  }
}

sdk::StatsEntry entry_from_structure(const char *id, const GstStructure *structure) {
  sdk::StatsEntry entry;
  entry.id = id;
  entry.type = gst_structure_get_name(structure);
  const int fields = gst_structure_n_fields(structure);
  for (int i = 0; i < fields; ++i) {
    const char *name = gst_structure_nth_field_name(structure, i);
    auto value = to_stats_value(gst_structure_get_value(structure, name));
    if (!value) continue;
    const std::string w3c = w3c_name(name);
    // A string "type" field, or an enum already turned into its nick, replaces the structure's
    // name as the entry's type. "id" is dropped because the reply's field name already serves as
    // the id.
    if (w3c == "type" && std::holds_alternative<std::string>(*value)) {
      entry.type = std::get<std::string>(*value);
    } else if (w3c != "id") {
      entry.values[w3c] = *value;
    }
  }
  return entry;
}

double ntp_to_milliseconds(uint64_t ntp_time) {
  const double seconds = static_cast<double>(ntp_time >> 32);
  const double fraction = static_cast<double>(ntp_time & 0xffffffffu) / 4294967296.0;
  return (seconds + fraction) * 1000.0;
}

}  // namespace

std::string w3c_name(const std::string &gst_name) {
  std::string name;
  bool upper_next = false;
  // Separators in a row act as one, and a leading one capitalizes the first letter: "-a--b" gives
  // "AB".
  for (char c : gst_name) {
    if (c == '-' || c == '_') {
      upper_next = true;
    } else {
      name.push_back(upper_next ? static_cast<char>(g_ascii_toupper(c)) : c);
      upper_next = false;
    }
  }
  return name;
}

sdk::StatsReport stats_from_reply(const GstStructure *reply) {
  sdk::StatsReport report;
  if (reply == nullptr) return report;
  const int fields = gst_structure_n_fields(reply);
  for (int i = 0; i < fields; ++i) {
    const char *id = gst_structure_nth_field_name(reply, i);
    const GValue *value = gst_structure_get_value(reply, id);
    if (G_VALUE_TYPE(value) != GST_TYPE_STRUCTURE) continue;
    report.push_back(entry_from_structure(id, gst_value_get_structure(value)));
  }
  return report;
}

void add_receive_measurements(sdk::StatsReport &report, const std::vector<JitterBufferFigures> &jitter_buffers,
                              const std::vector<SenderReport> &sender_reports, int64_t now_ns) {
  // A retransmission stream (RTX) has an SSRC of its own but is turned back
  // into the stream it repairs before any jitter buffer; webrtcbin still
  // gives it an inbound-rtp entry, labelled with an arbitrary kind and
  // without figures, which would read as that kind's stream having none.
  // The W3C counts it within the repaired stream, so it goes.
  std::erase_if(report, [&](const sdk::StatsEntry &entry) {
    // An entry without an ssrc is kept; with no jitter buffers at all, each inbound-rtp entry that
    // has one is removed.
    const auto ssrc = entry.number("ssrc");
    return entry.type == "inbound-rtp" && ssrc &&
           std::none_of(jitter_buffers.begin(), jitter_buffers.end(),
                        [&](const auto &f) { return f.ssrc == static_cast<uint32_t>(*ssrc); });
  });
  for (auto &entry : report) {
    if (entry.type != "inbound-rtp") continue;
    const auto ssrc = entry.number("ssrc");
    if (!ssrc) continue;
    const auto figures = std::find_if(jitter_buffers.begin(), jitter_buffers.end(),
                                      [&](const auto &f) { return f.ssrc == static_cast<uint32_t>(*ssrc); });
    if (figures == jitter_buffers.end()) continue;
    // An empty kind leaves webrtcbin's own in place. Kind "video" with encoding "VP8" gives the
    // MIME type "video/VP8".
    if (!figures->kind.empty()) entry.values["kind"] = figures->kind;
    if (!figures->kind.empty() && !figures->encoding.empty()) {
      entry.values["mimeType"] = figures->kind + "/" + figures->encoding;
    }
    entry.values["jitterBufferDelay"] = figures->total_delay_seconds;
    entry.values["jitterBufferEmittedCount"] = static_cast<double>(figures->emitted_count);
    if (const auto playout = playout_timestamp_ms(*figures, sender_reports, now_ns)) {
      entry.values["estimatedPlayoutTimestamp"] = *playout;
    }
  }
}

void add_decode_time(sdk::StatsReport &report, const DecodeTimeMeter::Totals &totals) {
  for (auto &entry : report) {
    // If the report holds several video entries, each gets the same totals.
    if (entry.type != "inbound-rtp" || entry.text("kind") != "video") continue;
    entry.values["totalDecodeTime"] = totals.decode_seconds;
    entry.values["framesDecoded"] = static_cast<double>(totals.frames);
  }
}

std::optional<double> playout_timestamp_ms(const JitterBufferFigures &figures,
                                           const std::vector<SenderReport> &sender_reports, int64_t now_ns) {
  const auto sender_report = std::find_if(sender_reports.begin(), sender_reports.end(),
                                          [&](const auto &sr) { return sr.ssrc == figures.ssrc; });
  if (sender_report == sender_reports.end() || !figures.last_played || figures.clock_rate <= 0) return std::nullopt;
  const auto [rtp_time, played_at_ns] = *figures.last_played;
  // Reading the unsigned difference as signed survives RTP wraparound: rtp_time 100 against a
  // report at 4294967196 is +200 ticks, about 4.17 ms at 48000 Hz. Media older than the report
  // gives a negative value.
  const double since_report_ms =
      static_cast<double>(static_cast<int32_t>(rtp_time - sender_report->rtp_time)) * 1000.0 / figures.clock_rate;
  // Negative while the device has yet to play it.
  const double since_played_ms = static_cast<double>(now_ns - played_at_ns) / 1e6;
  // With a report at 10000 ms, media 200 ms after it and played 50 ms ago, the answer is 10250.
  return ntp_to_milliseconds(sender_report->ntp_time) + since_report_ms + since_played_ms;
}

std::optional<double> playout_skew_ms(const std::vector<JitterBufferFigures> &jitter_buffers,
                                      const std::vector<SenderReport> &sender_reports, int64_t now_ns) {
  // If several streams share a kind, the last one with a known time counts. Video at 5000 and
  // audio at 4960 give +40: the picture is 40 ms ahead of the sound.
  std::optional<double> audio, video;
  for (const auto &figures : jitter_buffers) {
    const auto playout = playout_timestamp_ms(figures, sender_reports, now_ns);
    if (!playout) continue;
    if (figures.kind == sdk::kAudioKind) audio = playout;
    if (figures.kind == sdk::kVideoKind) video = playout;
  }
  if (!audio || !video) return std::nullopt;
  return *video - *audio;
}

}  // namespace plumo::gst

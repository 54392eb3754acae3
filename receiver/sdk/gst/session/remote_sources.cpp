/*
 * Asks rtpbin for its RTP sessions and turns the statistics of each remote source into a
 * SourceReading; a second function picks the sender reports out of such readings. The readings are
 * a snapshot of plain numbers, so they stay usable after the GStreamer objects are released.
 */
#include "receiver/sdk/gst/session/remote_sources.h"

namespace plumo::gst {

std::vector<SourceReading> read_remote_sources(GstElement *rtpbin) {
  std::vector<SourceReading> readings;
  if (rtpbin == nullptr) return readings;
  // With max-bundle every stream shares the first session; look at each
  // session a transceiver could have made.
  for (guint session_id = 0; session_id < 2; ++session_id) {
    GObject *session = nullptr;
    g_signal_emit_by_name(rtpbin, "get-internal-session", session_id, &session);
    // With everything bundled into session 0, id 1 yields no session and is skipped.
    if (session == nullptr) continue;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GValueArray *sources = nullptr;
    g_object_get(session, "sources", &sources, nullptr);
    for (guint i = 0; sources != nullptr && i < sources->n_values; ++i) {
      // Borrowed from the array, which holds the reference, so the source is not unreferenced
      // here.
      GObject *source = static_cast<GObject *>(g_value_get_object(g_value_array_get_nth(sources, i)));
      GstStructure *stats = nullptr;
      g_object_get(source, "stats", &stats, nullptr);
      gboolean internal = FALSE, have_sr = FALSE;
      guint ssrc = 0, rtp_time = 0;
      guint64 ntp_time = 0, packets_received = 0;
      // Our own source sends, it receives nothing.
      if (stats != nullptr && gst_structure_get_uint(stats, "ssrc", &ssrc) &&
          !(gst_structure_get_boolean(stats, "internal", &internal) && internal)) {
        // The packet count starts at 0 and the report empty, so a source that has sent no report
        // yet is still listed.
        SourceReading reading{ssrc, 0, std::nullopt};
        if (gst_structure_get_uint64(stats, "packets-received", &packets_received))
          reading.packets_received = packets_received;
        // The report is filled in only when the flag and both clock values are there, because half
        // a pair cannot map RTP time to the sender's clock.
        if (gst_structure_get_boolean(stats, "have-sr", &have_sr) && have_sr &&
            gst_structure_get_uint64(stats, "sr-ntptime", &ntp_time) &&
            gst_structure_get_uint(stats, "sr-rtptime", &rtp_time)) {
          reading.report = SenderReport{ssrc, ntp_time, rtp_time};
        }
        readings.push_back(reading);
      }
      if (stats != nullptr) gst_structure_free(stats);
    }
    if (sources != nullptr) g_value_array_free(sources);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(session);
  }
  return readings;
}

std::vector<SenderReport> sender_reports_of(const std::vector<SourceReading> &sources) {
  std::vector<SenderReport> reports;
  for (const auto &source : sources) {
    if (source.report) reports.push_back(*source.report);
  }
  return reports;
}

}  // namespace plumo::gst

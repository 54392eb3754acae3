// The longest text each page command accepts, in UTF-8 bytes. The page is
// the only source of these texts, and nothing it sends may make the host use
// unbounded memory, time or stack: a text past its limit fails the command
// with "invalid args `{key}` for command `{command}`: text must be at most
// {limit} bytes, but is {length} bytes" before anything else happens. Each
// limit leaves ample room above what the front end and the phones send.
#pragma once

#include <cstddef>

namespace plumo {

// A bridge request as a whole (command, key and arguments as JSON text).
inline constexpr std::size_t kBridgeRequestMaxBytes = 1024 * 1024;
// A command's name; the front end's longest is 23 bytes.
inline constexpr std::size_t kCommandNameMaxBytes = 128;
// "primary", "secondary".
inline constexpr std::size_t kRoleMaxBytes = 64;
// A page log line: its level ("info", "warn") and its text.
inline constexpr std::size_t kLogLevelMaxBytes = 32;
inline constexpr std::size_t kLogTextMaxBytes = 64 * 1024;
// An address to open with the system's default handler.
inline constexpr std::size_t kUrlMaxBytes = 8 * 1024;
// The ICE servers as JSON (a few hundred bytes from the backend).
inline constexpr std::size_t kIceServersJsonMaxBytes = 64 * 1024;
// A session description (a phone's answer is a few kilobytes) and its type.
inline constexpr std::size_t kSdpMaxBytes = 256 * 1024;
inline constexpr std::size_t kSdpTypeMaxBytes = 16;
// One ICE candidate line and its media stream id.
inline constexpr std::size_t kCandidateMaxBytes = 4 * 1024;
inline constexpr std::size_t kSdpMidMaxBytes = 64;
// A host event's name ("native-webrtc:{role}:connection-state").
inline constexpr std::size_t kEventNameMaxBytes = 256;

}  // namespace plumo

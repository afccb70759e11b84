// The records of a replay file and their payloads: what the writer puts into
// each and what the reader accepts from each. Owned by the replay library; the
// layout is documented field by field in docs/replay-format.md.
//
// A file is the preamble (the magic "BRIMRPLY" and the format version, u16),
// then records: one header, one start state, frame blocks, one end. Every
// record is kind (u8), payload length (u32), payload, and the CRC-32 of kind,
// length and payload (u32), all little-endian.
#pragma once

#include "replay/ReplayRecording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char ReplayMagic[8] = {'B', 'R', 'I', 'M', 'R', 'P', 'L', 'Y'};
constexpr std::uint16_t ReplayFormatVersion = 1;
constexpr std::size_t ReplayPreambleBytes = sizeof ReplayMagic + 2;

enum ReplayRecordKind : std::uint8_t {
    HeaderRecord = 'H',
    StartRecord = 'S',
    FramesRecord = 'F',
    EndRecord = 'E',
};
constexpr std::size_t RecordFrameBytes = 9;  // kind, length and checksum

// Largest payloads and counts the reader takes.
constexpr std::size_t MaxHeaderPayload = 1024;
constexpr std::size_t MaxStartPayload = 8u << 20;  // compressed
constexpr std::size_t MaxStartRawBytes = 8u << 20;  // inflated
constexpr std::size_t MaxFramesPayload = 1u << 20;
constexpr std::size_t MaxFramesPerBlock = 256;
constexpr std::size_t EndPayloadBytes = 13;
// zlib's deflate never packs more than 1032 bytes into one.
constexpr std::size_t MaxInflateRatio = 1032;

// The frames the writer gathers into one block.
constexpr std::size_t ReplayBlockFrames = 60;

void AppendPreamble(std::vector<std::uint8_t>& out);
// Appends kind, length, payload and checksum.
void AppendRecord(std::vector<std::uint8_t>& out, ReplayRecordKind kind, const std::vector<std::uint8_t>& payload);
// The checksum a record of this kind and payload carries.
std::uint32_t RecordChecksum(std::uint8_t kind, const std::uint8_t* payload, std::size_t size);

// Payloads. The values must have passed the Check* functions of
// ReplayRecording.h.
std::vector<std::uint8_t> EncodeHeader(const ReplayHeader& header);
std::vector<std::uint8_t> EncodeStart(const ReplayStart& start);
std::vector<std::uint8_t> EncodeFrames(std::uint32_t firstFrame, const ReplayFrame* frames, std::size_t count);
std::vector<std::uint8_t> EncodeEnd(const ReplayEnd& end);

// Each decoder reads a whole payload and returns empty, or the reason it is
// refused. DecodeFrames appends the block's frames to `frames`, whose size
// must be the block's first frame number.
std::string DecodeHeader(const std::uint8_t* payload, std::size_t size, ReplayHeader& header);
std::string DecodeStart(const std::uint8_t* payload, std::size_t size, ReplayStart& start);
std::string DecodeFrames(const std::uint8_t* payload, std::size_t size, std::vector<ReplayFrame>& frames);
std::string DecodeEnd(const std::uint8_t* payload, std::size_t size, ReplayEnd& end);

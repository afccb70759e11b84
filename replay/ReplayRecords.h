// The records of a replay file and their payloads: what the writer puts into
// each and what the reader accepts from each. Owned by the replay library; the
// layout is documented field by field in docs/replay-format.md.
//
// A file is the preamble (the magic "BRIMRPLY" and the format version, u16),
// then records: one header, one start state, frame blocks, one end. Every
// record is its head (kind u8, payload length u32, and the CRC-32 of those
// five bytes), the payload, and the payload's CRC-32, all little-endian: a
// changed byte anywhere in a record, its kind and length included, is found.
#pragma once

#include "replay/ReplayRecording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr char ReplayMagic[8] = {'B', 'R', 'I', 'M', 'R', 'P', 'L', 'Y'};
constexpr std::uint16_t ReplayFormatVersion = 2;
constexpr std::size_t ReplayPreambleBytes = sizeof ReplayMagic + 2;

enum ReplayRecordKind : std::uint8_t {
    HeaderRecord = 'H',
    StartRecord = 'S',
    FramesRecord = 'F',
    EndRecord = 'E',
};
constexpr std::size_t RecordHeadBytes = 9;  // kind, length, the head's checksum
constexpr std::size_t RecordFrameBytes = RecordHeadBytes + 4;  // and the payload's checksum

// Largest payloads and counts the reader takes.
constexpr std::size_t MaxHeaderPayload = 1024;
constexpr std::size_t MaxStartPayload = 8u << 20;  // compressed
constexpr std::size_t MaxStartRawBytes = 8u << 20;  // inflated
constexpr std::size_t MaxFramesPayload = 1u << 20;  // compressed
constexpr std::size_t MaxFramesRawBytes = 4u << 20;  // inflated
constexpr std::size_t EndPayloadBytes = 25;
// zlib's deflate never packs more than 1032 bytes into one.
constexpr std::size_t MaxInflateRatio = 1032;

// The largest payload of a record of this kind.
std::size_t MaxPayload(std::uint8_t kind);

void AppendPreamble(std::vector<std::uint8_t>& out);
// Appends head, payload and checksum.
void AppendRecord(std::vector<std::uint8_t>& out, ReplayRecordKind kind, const std::vector<std::uint8_t>& payload);

// A record's head read back: its kind and length when the head's checksum
// holds; false otherwise.
bool ReadRecordHead(const std::uint8_t* head, std::uint8_t& kind, std::uint32_t& length);
// The checksum of a payload.
std::uint32_t PayloadChecksum(const std::uint8_t* payload, std::size_t size);

// Payloads. The values must have passed the Check* functions of
// ReplayRecording.h. EncodeStart is empty when zlib fails.
std::vector<std::uint8_t> EncodeHeader(const ReplayHeader& header);
std::vector<std::uint8_t> EncodeStart(const ReplayStart& start);
// A frame block: its first frame's number, its frame count, and the frame
// entries (replay/FrameCoding.h) packed; empty when zlib fails.
std::vector<std::uint8_t> EncodeFrames(std::uint32_t firstFrame, std::uint32_t frames,
                                       const std::vector<std::uint8_t>& entries);
std::vector<std::uint8_t> EncodeEnd(const ReplayEnd& end);

// Each decoder reads a whole payload and returns empty, or the reason it is
// refused.
std::string DecodeHeader(const std::uint8_t* payload, std::size_t size, ReplayHeader& header);
std::string DecodeStart(const std::uint8_t* payload, std::size_t size, ReplayStart& start);
// A frame block's head and its entries unpacked into `entries`, which
// replay/FrameCoding.h's FrameDecoder reads.
std::string DecodeFrames(const std::uint8_t* payload, std::size_t size, std::uint32_t& firstFrame,
                         std::uint32_t& frames, std::vector<std::uint8_t>& entries);
std::string DecodeEnd(const std::uint8_t* payload, std::size_t size, ReplayEnd& end);

// For tests: the call with which payloads are packed (zlib's compress2 unless
// set; nullptr restores it), so that a test can make packing fail.
using ReplayCompressCall = int (*)(unsigned char* to, unsigned long* toSize, const unsigned char* from,
                                   unsigned long fromSize, int level);
void SetReplayCompressForTests(ReplayCompressCall compress);

// Decoding of the game's sound files: RIFF WAVE files of integer PCM samples,
// as tools/sounds writes them (16-bit mono at 44.1 kHz). Owned by the shell's
// sound layer; it trusts nothing the file says about itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The longest sound decoded, in seconds; the rest of a longer one is left
// out. The game's sounds are effects of under 2 s each.
constexpr unsigned MaxSoundSeconds = 30;
// The sample rates accepted, in frames per second.
constexpr unsigned MinSoundRate = 1000;
constexpr unsigned MaxSoundRate = 192000;

struct DecodedSound {
    std::vector<std::int16_t> Samples;  // interleaved frames
    unsigned Channels = 0;              // 1 or 2
    unsigned SampleRate = 0;
};

// Decodes a whole WAVE file held in memory into 16-bit samples. Accepted:
// format tag 1 (PCM), or WAVE_FORMAT_EXTENSIBLE with a PCM sub-format; 1 or 2
// channels; 8, 16, 24 or 32 bits a sample; a rate within the bounds above.
// The chunk sizes in the file are only claims: the samples taken are those
// present in the bytes given, cut at the end of the data chunk as the file
// states it, at the end of the bytes, and at MaxSoundSeconds, whichever comes
// first; a partial last frame is dropped. So nothing larger than the file
// itself (or MaxSoundSeconds of samples) is ever allocated. Returns false,
// with a short reason in `whyNot`, when the bytes are not such a file or hold
// no whole frame; `sound` is then empty.
bool DecodeWav(const char* bytes, std::size_t size, DecodedSound& sound, std::string& whyNot);

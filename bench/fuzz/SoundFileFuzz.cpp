// Fuzz target of the sound loader. Each input is decoded twice: from memory
// by DecodeWav, and from a scratch file read through ReadDataFile, as the game
// reads its sounds; both must agree, and what comes out must respect every
// bound: one or two channels, a rate within the accepted range, whole frames,
// no more samples than the input has bytes, no more than MaxSoundSeconds.
#include "platform/DataFiles.h"
#include "platform/WavDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string& ScratchFile()
{
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/brimolund-fuzz-sound-" + std::to_string(getpid()) + ".wav";
    }();
    return path;
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "sound loader fault: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    DecodedSound sound;
    std::string whyNot;
    const bool decoded = DecodeWav(bytes, size, sound, whyNot);
    if (decoded) {
        Check(sound.Channels == 1 || sound.Channels == 2, "channels");
        Check(sound.SampleRate >= MinSoundRate && sound.SampleRate <= MaxSoundRate, "rate");
        Check(!sound.Samples.empty() && sound.Samples.size() % sound.Channels == 0, "whole frames");
        Check(sound.Samples.size() <= size, "more samples than bytes");
        Check(sound.Samples.size() / sound.Channels <= std::size_t{sound.SampleRate} * MaxSoundSeconds, "duration");
    } else {
        Check(!whyNot.empty() && sound.Samples.empty() && sound.Channels == 0, "a refusal that holds samples");
    }

    // The same bytes as a file, read the way the game reads its sounds.
    std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
    Check(file != nullptr, "scratch file");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::optional<std::vector<char>> read = ReadDataFile(ScratchFile(), MaxSoundFileBytes);
    std::remove(ScratchFile().c_str());  // no file left behind when the run ends
    Check(read && read->size() == size && std::equal(read->begin(), read->end(), bytes), "ReadDataFile");
    DecodedSound again;
    std::string whyNotAgain;
    Check(DecodeWav(read->data(), read->size(), again, whyNotAgain) == decoded && again.Samples == sound.Samples &&
              again.Channels == sound.Channels && again.SampleRate == sound.SampleRate && whyNotAgain == whyNot,
          "the file decodes otherwise than the bytes");
    return 0;
}

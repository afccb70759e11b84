// Runs on OpenAL Soft's null backend (ALSOFT_DRIVERS=null, set by CTest), which
// mixes in real time without a sound card.
#include "platform/Audio.h"
#include "support/TestSupport.h"

#include <SFML/Audio/OutputSoundFile.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Writes tone.wav in dir as mono 16-bit samples at 44100 Hz lasting `seconds`, and returns its
// path. A failed open is only an expectation, so the test goes on and the later Open shows an
// empty sound.
std::string WriteTone(const std::filesystem::path& dir, float seconds)
{
    const std::string path = (dir / "tone.wav").string();
    sf::OutputSoundFile file;
    EXPECT_TRUE(file.openFromFile(path, 44100, 1));
    // The sample count truncates: 2.0 s gives 88200 samples, 0.05 s gives 2205.
    std::vector<sf::Int16> samples(static_cast<size_t>(44100 * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<sf::Int16>(8000 * std::sin(0.05 * static_cast<double>(i)));
    file.write(samples.data(), samples.size());
    return path;
}

}  // namespace

TEST(Audio, PlayWhilePlayingDoesNotRestart)
{
    AudioDevice device;
    device.Open();
    ASSERT_FALSE(device.IsEmpty()) << "the null backend should always open";
    Sound sound;
    sound.Open(device, WriteTone(MakeTempDir("audio"), 2.0f));
    ASSERT_FALSE(sound.IsEmpty());

    sound.Play();
    EXPECT_TRUE(sound.IsPlaying());
    // Lets the null backend mix in real time long enough for the position to pass the 0.05 s
    // checked below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const float before = sound.PlayingSeconds();
    sound.Play();
    EXPECT_TRUE(sound.IsPlaying());
    // A restart would drop the position back near zero, below `before`.
    EXPECT_GE(sound.PlayingSeconds(), before) << "a second request restarted the sound";
    EXPECT_GT(before, 0.05f);
    EXPECT_EQ(sound.PlayRequests(), 2);
}

TEST(Audio, FinishedSoundPlaysAgainFromTheStart)
{
    AudioDevice device;
    device.Open();
    Sound sound;
    sound.Open(device, WriteTone(MakeTempDir("audio-short"), 0.05f));
    ASSERT_FALSE(sound.IsEmpty());
    sound.Play();
    // Waits at most 100 × 10 ms = 1 s for the 50 ms tone to end.
    for (int i = 0; i < 100 && sound.IsPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sound.IsPlaying());
    sound.Play();
    EXPECT_TRUE(sound.IsPlaying());
}

TEST(Audio, EmptyObjectsAreSilentNoOps)
{
    AudioDevice device;  // never opened
    Sound noDevice;
    noDevice.Open(device, "anything.wav");
    EXPECT_TRUE(noDevice.IsEmpty());

    AudioDevice open;
    open.Open();
    Sound missing;
    missing.Open(open, "no-such-file.wav");
    Sound garbage;
    const auto dir = MakeTempDir("audio-bad");
    // Text with no sound header, which the decoder cannot take as a sound.
    std::FILE* f = std::fopen((dir / "bad.wav").c_str(), "wb");
    std::fputs("not a sound at all", f);
    std::fclose(f);
    garbage.Open(open, (dir / "bad.wav").string());

    // Three ways a Sound stays empty: no device, no file, and an undecodable file. Each still
    // stores its volume and counts requests, but never plays.
    for (Sound* s : {&noDevice, &missing, &garbage}) {
        EXPECT_TRUE(s->IsEmpty());
        s->SetVolume(0.5f);
        s->Play();
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_EQ(s->PlayingSeconds(), 0.0f);
        EXPECT_EQ(s->PlayRequests(), 1) << "requests are counted even on an empty sound";
        EXPECT_EQ(s->Volume(), 0.5f);
    }
}

// The game's sound layer on OpenAL: one output device, one whole-in-memory
// sound per file, a volume from 0 to 1, and Play that starts a sound only when
// it is not already playing (a sound is a single voice).
//
// A device that failed to open, or a sound whose file is missing, refused or
// cannot be decoded, is empty: every call on it is a silent no-op. Every Play request is
// counted, empty or not, so that tests can observe what the game asked for.
#pragma once

#include <string>

class AudioDevice {
public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output device; stays empty when there is none.
    void Open();
    void Close();
    bool IsEmpty() const { return Device == nullptr; }

private:
    friend class Sound;
    void* Device = nullptr;   // ALCdevice*
    void* Context = nullptr;  // ALCcontext*
};

class Sound {
public:
    Sound() = default;
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Reads the data file `name` through ReadDataFile (at most
    // MaxSoundFileBytes, a regular file only) and decodes it whole (DecodeWav)
    // into one buffer on the device. Leaves the sound empty when the device
    // is empty (silently) or when the file cannot be read or decoded (with one
    // line on the error stream).
    void Open(AudioDevice& device, const std::string& name);
    void Close();

    void SetVolume(float volume);
    // Starts the sound from the beginning unless it is still playing.
    void Play();

    bool IsEmpty() const { return Source == 0; }
    bool IsPlaying() const;
    // Seconds into the current playing; 0 when stopped or empty.
    float PlayingSeconds() const;
    float Volume() const { return Gain; }
    // Number of Play calls since the last ResetRequests, playing or not.
    int PlayRequests() const { return Requests; }
    void ResetRequests() { Requests = 0; }

private:
    unsigned Buffer = 0;  // ALuint
    unsigned Source = 0;  // ALuint
    float Gain = 1.0f;
    int Requests = 0;
};

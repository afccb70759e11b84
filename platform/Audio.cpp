/*
 * Wraps OpenAL: AudioDevice opens the default device and makes its context current, and each Sound
 * reads one data file, decodes it as WAV and binds it as a buffer to its own source. A Sound that
 * fails at any step keeps Source at 0, and the other calls check Source before touching OpenAL, so
 * an empty sound does nothing. Gain is kept apart from the source, so a volume set before Open is
 * applied once the sound opens.
 */
#include "platform/Audio.h"

#include "platform/DataFiles.h"
#include "platform/WavDecoder.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdio>
#include <optional>
#include <vector>

AudioDevice::~AudioDevice() { Close(); }

void AudioDevice::Open()
{
    // Closing first keeps a second Open from leaking the earlier device and context.
    Close();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return;
    ALCcontext* context = alcCreateContext(device, nullptr);
    // A context that cannot be made current is destroyed before its device closes, and Device
    // stays null, so IsEmpty reports the failure.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }
    Device = device;
    Context = context;
}

void AudioDevice::Close()
{
    if (!Device)
        return;
    // The context is released as current before it is destroyed, and destroyed before its device
    // closes.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(Context));
    alcCloseDevice(static_cast<ALCdevice*>(Device));
    Device = nullptr;
    Context = nullptr;
}

Sound::~Sound() { Close(); }

void Sound::Open(AudioDevice& device, const std::string& name)
{
    Close();
    if (device.IsEmpty())
        return;
    const std::optional<std::vector<char>> bytes = ReadDataFile(name, MaxSoundFileBytes);
    if (!bytes)
        return;  // ReadDataFile has said why
    DecodedSound sound;
    std::string whyNot;
    if (!DecodeWav(bytes->data(), bytes->size(), sound, whyNot)) {
        std::fprintf(stderr, "Sound file \"%s\" left silent: %s\n", name.c_str(), whyNot.c_str());
        return;
    }
    // Clears any earlier error, so the check after alSourcei reports only failures of the buffer
    // and source steps.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // At most MaxSoundSeconds of 16-bit stereo at MaxSoundRate: 23 MB, well within ALsizei.
    alBufferData(buffer, sound.Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                 sound.Samples.data(), static_cast<ALsizei>(sound.Samples.size() * sizeof(std::int16_t)),
                 static_cast<ALsizei>(sound.SampleRate));
    ALuint source = 0;
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
        return;
    }
    Buffer = buffer;
    Source = source;
    alSourcef(Source, AL_GAIN, Gain);
}

void Sound::Close()
{
    if (Source) {
        alSourceStop(Source);
        alDeleteSources(1, &Source);
        alDeleteBuffers(1, &Buffer);
    }
    Source = 0;
    Buffer = 0;
}

void Sound::SetVolume(float volume)
{
    Gain = volume;
    if (Source)
        alSourcef(Source, AL_GAIN, volume);
}

bool Sound::IsPlaying() const
{
    if (!Source)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(Source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

float Sound::PlayingSeconds() const
{
    if (!Source)
        return 0.0f;
    ALfloat seconds = 0.0f;
    alGetSourcef(Source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void Sound::Play()
{
    ++Requests;
    if (Source && !IsPlaying())
        alSourcePlay(Source);
}

/*
 * Opens an OpenAL device with a current context into AudioDevice, and gives each Sound one OpenAL
 * buffer, filled by decoding a whole file through SFML, attached to one OpenAL source. A Sound is
 * opened against an already opened device. Open on either class first closes what the object held,
 * so opening again replaces it. Sound keeps Gain even without a source, so a volume set before
 * Open takes effect when the source is created.
 */
#include "app/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <SFML/Audio/InputSoundFile.hpp>

#include <vector>

AudioDevice::~AudioDevice() { Close(); }

void AudioDevice::Open()
{
    // Closing first makes a second Open release the earlier device and context instead of keeping
    // two.
    Close();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return;
    ALCcontext* context = alcCreateContext(device, nullptr);
    // On failure Device and Context stay null, so the object stays closed.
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
    // The context is detached before it is destroyed, and the device it was made on is closed
    // last.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(Context));
    alcCloseDevice(static_cast<ALCdevice*>(Device));
    Device = nullptr;
    Context = nullptr;
}

Sound::~Sound() { Close(); }

namespace {

// Reads a whole sound file as 16-bit samples. sf::InputSoundFile only decodes;
// it never touches SFML's own audio device, which would complain on machines
// without one.
bool DecodeFile(const std::string& path, std::vector<sf::Int16>& samples, unsigned& channels,
                unsigned& rate)
{
    sf::InputSoundFile file;
    if (!file.openFromFile(path))
        return false;
    channels = file.getChannelCount();
    rate = file.getSampleRate();
    // Only mono and stereo fit the two 16-bit formats that Open chooses between.
    if (channels < 1 || channels > 2 || rate == 0)
        return false;
    samples.resize(static_cast<size_t>(file.getSampleCount()));
    // The vector is sized from the count the file declares, then shrunk to what read returned:
    // 1000 declared and 900 read leaves 900.
    samples.resize(static_cast<size_t>(file.read(samples.data(), samples.size())));
    return !samples.empty();
}

}  // namespace

void Sound::Open(AudioDevice& device, const std::string& path)
{
    Close();
    if (device.IsEmpty())
        return;
    std::vector<sf::Int16> samples;
    unsigned channels = 0;
    unsigned rate = 0;
    if (!DecodeFile(path, samples, channels, rate))
        return;
    // Clears any earlier error, so the one check after alSourcei covers the generate, upload and
    // attach calls together.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes over interleaved values: 1000 stereo values are 2000 bytes.
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(sf::Int16)), static_cast<ALsizei>(rate));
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
    // Applies a volume that SetVolume stored before Open.
    alSourcef(Source, AL_GAIN, Gain);
}

void Sound::Close()
{
    // Buffer is set only together with Source, so a nonzero Source means both are held; the source
    // goes first because the buffer is attached to it.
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
    // Every call is counted, even with no source; a sound that is already playing is not
    // restarted.
    ++Requests;
    if (Source && !IsPlaying())
        alSourcePlay(Source);
}

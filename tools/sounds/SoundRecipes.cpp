#include "sounds/SoundRecipes.h"

#include <algorithm>
#include <cmath>

namespace sounds {

namespace {

constexpr double Pi = 3.14159265358979323846;

// A small deterministic noise source (a 32-bit linear congruential generator).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : State(seed) {}
    double Next()
    {
        State = State * 1664525u + 1013904223u;
        return static_cast<double>(State >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t State;
};

// One-pole low-pass filter with its corner at `hertz`.
class LowPass {
public:
    explicit LowPass(double hertz) : Alpha(1.0 - std::exp(-2.0 * Pi * hertz / SampleRate)) {}
    double Step(double in)
    {
        Value += Alpha * (in - Value);
        return Value;
    }

private:
    double Alpha;
    double Value = 0.0;
};

std::vector<double> Silence(double seconds)
{
    return std::vector<double>(static_cast<size_t>(seconds * SampleRate), 0.0);
}

double Time(size_t i) { return static_cast<double>(i) / SampleRate; }

// Fades in over `inSeconds` and out over the last `outSeconds` (raised
// cosine), so the sound starts and ends at zero without a click.
void Fade(std::vector<double>& wave, double inSeconds, double outSeconds)
{
    const size_t in = static_cast<size_t>(inSeconds * SampleRate);
    const size_t out = static_cast<size_t>(outSeconds * SampleRate);
    for (size_t i = 0; i < in && i < wave.size(); ++i)
        wave[i] *= 0.5 - 0.5 * std::cos(Pi * static_cast<double>(i) / static_cast<double>(in));
    for (size_t k = 0; k < out && k < wave.size(); ++k)
        wave[wave.size() - 1 - k] *= 0.5 - 0.5 * std::cos(Pi * static_cast<double>(k) / static_cast<double>(out));
    if (!wave.empty())
        wave.back() = 0.0;
    if (!wave.empty())
        wave.front() = 0.0;
}

// Removes any constant offset, then scales so the loudest sample is `peak`
// of full scale.
std::vector<std::int16_t> Normalise(std::vector<double> wave, double peak)
{
    LowPass drift(20.0);
    for (double& sample : wave)
        sample -= drift.Step(sample);
    double loudest = 0.0;
    for (double sample : wave)
        loudest = std::max(loudest, std::fabs(sample));
    std::vector<std::int16_t> samples(wave.size(), 0);
    const double gain = loudest > 0.0 ? peak * 32767.0 / loudest : 0.0;
    for (size_t i = 0; i < wave.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(wave[i] * gain, -32767.0, 32767.0)));
    return samples;
}

// Every effect peaks at -1 dBFS but the select click, which repeats while a
// button is held and sits at -4 dBFS; the game's volumes (shot 0.2, strike
// 0.3, blast and select 0.5) then set their balance.
constexpr double FullPeak = 0.89;
constexpr double ClickPeak = 0.63;

}  // namespace

Effect BulletStrike()
{
    std::vector<double> wave = Silence(0.38);
    Noise noise(1201);
    LowPass body(2600.0);
    LowPass crackleTone(7000.0);
    double phase = 0.0;
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = Time(i);
        // A bright crack that dies within a few tens of milliseconds.
        const double crack = crackleTone.Step(noise.Next()) * std::exp(-t / 0.018);
        // Debris: darker noise that rattles on a little longer.
        const double debris = body.Step(noise.Next()) * std::exp(-t / 0.07) * (0.6 + 0.4 * std::sin(2 * Pi * 37.0 * t));
        // A small thump, dropping from 150 Hz to 70 Hz.
        phase += 2 * Pi * (70.0 + 80.0 * std::exp(-t / 0.04)) / SampleRate;
        const double thump = std::sin(phase) * std::exp(-t / 0.06);
        wave[i] = 1.5 * crack + 0.9 * debris + 0.5 * thump;
    }
    Fade(wave, 0.002, 0.06);
    return {"explosion1.wav", Normalise(wave, FullPeak)};
}

Effect Blast()
{
    std::vector<double> wave = Silence(1.7);
    Noise noise(2417);
    LowPass rumbleLow(180.0);
    LowPass rumbleLower(120.0);
    LowPass blastTone(1500.0);
    LowPass debrisHigh(1200.0);
    LowPass debrisLow(300.0);
    double phase = 0.0;
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = Time(i);
        // The boom: a sine that sinks from 90 Hz to 38 Hz.
        phase += 2 * Pi * (38.0 + 52.0 * std::exp(-t / 0.12)) / SampleRate;
        const double boom = std::sin(phase) * std::exp(-t / 0.35);
        // Deep rumble: twice low-passed noise, rolling off slowly.
        const double rumble = rumbleLower.Step(rumbleLow.Step(noise.Next())) * std::exp(-t / 0.5) * 9.0;
        // The initial burst of the blast front.
        const double front = blastTone.Step(noise.Next()) * std::exp(-t / 0.05);
        // Falling debris in the middle of the range, so the blast is heard
        // on small speakers that do not reach the boom.
        const double grit = noise.Next();
        const double debris = (debrisHigh.Step(grit) - debrisLow.Step(grit)) * std::exp(-t / 0.3) *
                              (0.7 + 0.3 * std::sin(2 * Pi * 11.0 * t));
        wave[i] = 0.9 * boom + 1.0 * rumble + 0.7 * front + 4.0 * debris;
    }
    Fade(wave, 0.004, 0.4);
    return {"explosion2.wav", Normalise(wave, FullPeak)};
}

Effect Shot()
{
    std::vector<double> wave = Silence(0.11);
    Noise noise(3301);
    LowPass hiss(6000.0);
    double phase = 0.0;
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = Time(i);
        // A snap that falls from 1,400 Hz to 300 Hz, with a breath of noise.
        phase += 2 * Pi * (300.0 + 1100.0 * std::exp(-t / 0.018)) / SampleRate;
        const double snap = (std::sin(phase) + 0.3 * std::sin(2.0 * phase)) * std::exp(-t / 0.028);
        const double breath = hiss.Step(noise.Next()) * std::exp(-t / 0.012);
        wave[i] = snap + 0.8 * breath;
    }
    Fade(wave, 0.0015, 0.03);
    return {"shoot.wav", Normalise(wave, FullPeak)};
}

Effect Select()
{
    // 25 ms of click, then silence up to 90 ms: at most about eleven ticks a
    // second while a button is held.
    std::vector<double> wave = Silence(0.09);
    const size_t click = static_cast<size_t>(0.025 * SampleRate);
    for (size_t i = 0; i < click; ++i) {
        const double t = Time(i);
        const double tone = std::sin(2 * Pi * 1250.0 * t) + 0.4 * std::sin(2 * Pi * 2500.0 * t);
        const double fadeOut = 0.5 + 0.5 * std::cos(Pi * static_cast<double>(i) / static_cast<double>(click));
        wave[i] = tone * std::exp(-t / 0.006) * fadeOut;
    }
    Fade(wave, 0.001, 0.005);
    return {"select.wav", Normalise(wave, ClickPeak)};
}

std::vector<Effect> AllEffects() { return {BulletStrike(), Blast(), Shot(), Select()}; }

std::string WaveFile(const std::vector<std::int16_t>& samples)
{
    std::string file;
    auto put32 = [&file](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto put16 = [&file](std::uint16_t v) {
        file += static_cast<char>(v & 0xff);
        file += static_cast<char>((v >> 8) & 0xff);
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    file += "RIFF";
    put32(36 + dataBytes);
    file += "WAVE";
    file += "fmt ";
    put32(16);
    put16(1);               // PCM
    put16(1);               // one channel
    put32(SampleRate);
    put32(SampleRate * 2);  // bytes per second
    put16(2);               // bytes per frame
    put16(16);              // bits per sample
    file += "data";
    put32(dataBytes);
    for (std::int16_t sample : samples)
        put16(static_cast<std::uint16_t>(sample));
    return file;
}

}  // namespace sounds

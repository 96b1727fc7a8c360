// Makes Vardule's three built-in sound clips, "BEEP", "FIN" and "AVERT", as 8-bit unsigned mono
// PCM WAV files. Run by the build: MakeSounds <output folder>. The output depends on nothing but
// this file, so every build makes the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct TPartial
{
    double Frequency; // Hz
    double Amplitude; // relative to the fundamental
};

struct TClip
{
    std::string FileName;
    std::uint32_t SampleRate;
    std::uint32_t SampleCount;
    std::vector<TPartial> Partials;
    std::function<double(double)> Envelope; // gain 0..1 at a time in seconds
    double Peak;                            // largest excursion from the mid-level, 0..1
};

// One struck note of a chime: it sounds from its start and rings on under the notes after it.
struct TStrike
{
    double Start; // s
    std::vector<TPartial> Partials;
    double Decay; // s for the note to fall to 1/e
};

// A clip of notes struck one after another, scaled as a whole so that its loudest sample reaches
// Peak: the notes overlap, and their sum is not known before it is made.
struct TChime
{
    std::string FileName;
    std::uint32_t SampleRate;
    std::uint32_t SampleCount;
    std::vector<TStrike> Strikes;
    double Fade; // s over which the clip's end is brought down to silence
    double Peak;
};

// A smooth rise from 0 to 1 over the given duration: no click at the start of a clip.
double RaisedCosine(double t, double duration)
{
    if (t >= duration)
        return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / duration);
}

// Brings the last moments of a clip down to zero, so that it ends without a click.
double EndTaper(double t, double length, double duration)
{
    return RaisedCosine(std::max(0.0, length - t), duration);
}

std::vector<std::uint8_t> Synthesise(const TClip& clip)
{
    const double length = static_cast<double>(clip.SampleCount) / clip.SampleRate;
    double partialSum = 0.0;
    for (const TPartial& p : clip.Partials)
        partialSum += p.Amplitude;

    std::vector<std::uint8_t> samples(clip.SampleCount);
    for (std::uint32_t i = 0; i < clip.SampleCount; ++i) {
        const double t = static_cast<double>(i) / clip.SampleRate;
        double wave = 0.0;
        for (const TPartial& p : clip.Partials)
            wave += p.Amplitude * std::sin(2.0 * std::numbers::pi * p.Frequency * t);
        const double value =
            clip.Peak * clip.Envelope(t) * EndTaper(t, length, 0.015) * wave / partialSum;
        const long level = std::lround(128.0 + 127.0 * value);
        samples[i] = static_cast<std::uint8_t>(std::clamp(level, 0L, 255L));
    }
    return samples;
}

std::vector<std::uint8_t> Synthesise(const TChime& chime)
{
    const double length = static_cast<double>(chime.SampleCount) / chime.SampleRate;
    std::vector<double> wave(chime.SampleCount);
    double loudest = 0.0;
    for (std::uint32_t i = 0; i < chime.SampleCount; ++i) {
        const double t = static_cast<double>(i) / chime.SampleRate;
        double sum = 0.0;
        for (const TStrike& strike : chime.Strikes) {
            const double since = t - strike.Start;
            if (since < 0.0)
                continue;
            double note = 0.0;
            double partialSum = 0.0;
            for (const TPartial& p : strike.Partials) {
                note += p.Amplitude * std::sin(2.0 * std::numbers::pi * p.Frequency * since);
                partialSum += p.Amplitude;
            }
            // A mallet's strike: a few milliseconds' rise, no click, then the ring dying away.
            sum += RaisedCosine(since, 0.004) * std::exp(-since / strike.Decay) * note / partialSum;
        }
        wave[i] = sum * EndTaper(t, length, chime.Fade);
        loudest = std::max(loudest, std::abs(wave[i]));
    }
    std::vector<std::uint8_t> samples(chime.SampleCount);
    for (std::uint32_t i = 0; i < chime.SampleCount; ++i) {
        const long level = std::lround(128.0 + 127.0 * chime.Peak * wave[i] / loudest);
        samples[i] = static_cast<std::uint8_t>(std::clamp(level, 0L, 255L));
    }
    return samples;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

// A RIFF WAVE file with a 16-byte PCM "fmt " chunk and the "data" chunk last. The RIFF size
// counts no pad byte after odd-sized data, and none is written: the data ends the file.
std::vector<std::uint8_t> WaveFile(std::uint32_t sampleRate,
                                   const std::vector<std::uint8_t>& samples)
{
    const auto dataSize = static_cast<std::uint32_t>(samples.size());
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    PutU32(out, 4 + (8 + 16) + (8 + dataSize));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);          // PCM
    PutU16(out, 1);          // mono
    PutU32(out, sampleRate); // samples per second
    PutU32(out, sampleRate); // bytes per second
    PutU16(out, 1);          // block align
    PutU16(out, 8);          // bits per sample, unsigned
    PutTag(out, "data");
    PutU32(out, dataSize);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// The intermediate beep: a bright A (880 Hz) struck at once and dying away steadily.
TClip BeepClip()
{
    return {"BEEP.wav",
            22050,
            11536,
            {{880.0, 1.0}, {1760.0, 0.22}, {2640.0, 0.07}},
            [](double t) { return RaisedCosine(t, 0.004) * std::exp(-t / 0.11); },
            0.92};
}

// The end of a run: a round D (587 Hz) held for about a second and a quarter, then fading out.
TClip FinClip()
{
    return {"FIN.wav",
            11025,
            20463,
            {{587.33, 1.0}, {1174.66, 0.35}, {1761.99, 0.12}, {2349.32, 0.04}},
            [](double t) {
                constexpr double hold = 1.25;
                if (t < hold)
                    return RaisedCosine(t, 0.010) * (1.0 - 0.15 * t / hold);
                return 0.85 * std::exp(-(t - hold) / 0.12);
            },
            0.92};
}

// The warning that the end is near: three notes rising a major chord, G, C, E (784, 1047 and
// 1319 Hz), struck like a school's chime, the last one left to ring; under a second. Neither
// the beep's single A nor the final sound's held D, and above both, so it is not taken for
// either.
TChime AvertChime()
{
    auto bell = [](double frequency) {
        return std::vector<TPartial>{{frequency, 1.0}, {2.0 * frequency, 0.2}};
    };
    return {"AVERT.wav",
            22050,
            19845,
            {{0.00, bell(783.99), 0.18}, {0.15, bell(1046.50), 0.18}, {0.30, bell(1318.51), 0.30}},
            0.08,
            0.92};
}

// Writes one clip; false when it cannot.
bool WriteClip(const std::filesystem::path& folder, const std::string& name,
               std::uint32_t sampleRate, const std::vector<std::uint8_t>& samples)
{
    const std::vector<std::uint8_t> bytes = WaveFile(sampleRate, samples);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::cerr << "MakeSounds: cannot write " << (folder / name) << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: MakeSounds <output folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const TClip& clip : {BeepClip(), FinClip()})
        if (!WriteClip(folder, clip.FileName, clip.SampleRate, Synthesise(clip)))
            return 1;
    const TChime avert = AvertChime();
    if (!WriteClip(folder, avert.FileName, avert.SampleRate, Synthesise(avert)))
        return 1;
    return 0;
}

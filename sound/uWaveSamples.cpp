#include "uWaveSamples.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// At most this many bytes of the file are read and held at a time.
constexpr qint64 BlockBytes = 64 * 1024;

// One sample as a fraction of full scale, -1 to just under 1 (floats may go beyond).
double Sample(const char* p, const TWaveFormat& wave)
{
    switch (wave.Encoding) {
    case TSampleEncoding::Unsigned:
        return (quint8(*p) - 128) / 128.0;
    case TSampleEncoding::Signed:
        switch (wave.SampleBytes()) {
        case 2:
            return qFromLittleEndian<qint16>(p) / 32768.0;
        case 3: {
            const auto b0 = quint32(quint8(p[0])), b1 = quint32(quint8(p[1])),
                       b2 = quint32(quint8(p[2]));
            return qint32((b2 << 24) | (b1 << 16) | (b0 << 8)) / 2147483648.0;
        }
        default:
            return qFromLittleEndian<qint32>(p) / 2147483648.0;
        }
    case TSampleEncoding::Float: {
        double v = 0;
        if (wave.SampleBytes() == 4) {
            const quint32 bits = qFromLittleEndian<quint32>(p);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            v = f;
        } else {
            const quint64 bits = qFromLittleEndian<quint64>(p);
            std::memcpy(&v, &bits, sizeof v);
        }
        return std::isfinite(v) ? v : 0.0;
    }
    }
    return 0;
}

qint16 ToInt16(double v)
{
    return qint16(std::clamp(std::lround(std::clamp(v, -2.0, 2.0) * 32768.0), -32768L, 32767L));
}

// Speaker positions of WAVEFORMATEXTENSIBLE's channel mask, in the order the channels come.
enum TSpeaker : quint32
{
    FrontLeft = 0x1,
    FrontRight = 0x2,
    FrontCenter = 0x4,
    LowFrequency = 0x8,
    BackLeft = 0x10,
    BackRight = 0x20,
    FrontLeftOfCenter = 0x40,
    FrontRightOfCenter = 0x80,
    BackCenter = 0x100,
    SideLeft = 0x200,
    SideRight = 0x400,
    TopCenter = 0x800,
    TopFrontLeft = 0x1000,
    TopFrontCenter = 0x2000,
    TopFrontRight = 0x4000,
    TopBackLeft = 0x8000,
    TopBackCenter = 0x10000,
    TopBackRight = 0x20000,
};

// The layouts a file of that many channels has when its header does not say (those of the
// Windows and ffmpeg defaults): 3.0, quad, 5.0, 5.1, 6.1 and 7.1.
constexpr std::array<quint32, MaxChannels + 1> DefaultMasks{
    0,
    FrontCenter,
    FrontLeft | FrontRight,
    FrontLeft | FrontRight | FrontCenter,
    FrontLeft | FrontRight | BackLeft | BackRight,
    FrontLeft | FrontRight | FrontCenter | BackLeft | BackRight,
    FrontLeft | FrontRight | FrontCenter | LowFrequency | BackLeft | BackRight,
    FrontLeft | FrontRight | FrontCenter | LowFrequency | BackCenter | SideLeft | SideRight,
    FrontLeft | FrontRight | FrontCenter | LowFrequency | BackLeft | BackRight | SideLeft |
        SideRight,
};

// -3 dB, the share of a centre or surround channel in each side of a stereo downmix.
constexpr double Minus3dB = 0.70710678118654752;

// What one speaker's channel adds to the left and right of the stereo downmix, with the
// coefficients of ITU-R BS.775: the front sides as they are, the centre and the surrounds at
// -3 dB, a back centre at -3 dB into each surround, so -6 dB; the low-frequency channel is left
// out, as a stereo downmix does.
TDownmixGains SpeakerGains(quint32 speaker)
{
    switch (speaker) {
    case FrontLeft:
    case FrontLeftOfCenter:
        return {1, 0};
    case FrontRight:
    case FrontRightOfCenter:
        return {0, 1};
    case FrontCenter:
        return {Minus3dB, Minus3dB};
    case LowFrequency:
        return {0, 0};
    case BackLeft:
    case SideLeft:
    case TopFrontLeft:
    case TopBackLeft:
        return {Minus3dB, 0};
    case BackRight:
    case SideRight:
    case TopFrontRight:
    case TopBackRight:
        return {0, Minus3dB};
    default:
        break;
    }
    return {0.5, 0.5}; // a back or top centre, or a channel whose place is not said
}

// Where the downmix starts to bend its loudest peaks, and the room it leaves them above that:
// a mix of several loud channels goes past full scale, and is rounded off just under it
// instead of being clipped; anything quieter passes untouched.
constexpr double LimitKnee = 0.9;
constexpr double LimitRoom = 1.0 - LimitKnee;

double Limit(double v)
{
    const double size = std::abs(v);
    if (size <= LimitKnee)
        return v;
    return std::copysign(LimitKnee + LimitRoom * std::tanh((size - LimitKnee) / LimitRoom), v);
}

} // namespace

std::vector<TDownmixGains> DownmixGains(const TWaveFormat& wave)
{
    const int channels = wave.Channels;
    std::vector<TDownmixGains> gains(std::size_t(std::max(channels, 0)), TDownmixGains{0.5, 0.5});
    // The header's positions when it gives one for every channel, else the usual layout.
    quint32 mask = wave.ChannelMask;
    if (std::popcount(mask) < channels)
        mask = channels <= MaxChannels ? DefaultMasks[std::size_t(channels)] : 0;
    int c = 0;
    for (quint32 bit = 1; bit != 0 && c < channels; bit <<= 1)
        if (mask & bit)
            gains[std::size_t(c++)] = SpeakerGains(bit);
    return gains;
}

QAudioFormat PlayedFormat(const TWaveFormat& wave)
{
    QAudioFormat format;
    format.setSampleRate(int(wave.SampleRate));
    format.setChannelCount(wave.Channels >= 2 ? 2 : 1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

void ConvertFrames(const char* in, qint64 frames, const TWaveFormat& wave, qint16* out)
{
    const int channels = wave.Channels;
    const int bytes = wave.SampleBytes();
    if (channels <= 2) {
        for (qint64 i = 0; i < frames; ++i, in += wave.BlockAlign)
            for (int c = 0; c < channels; ++c)
                *out++ = ToInt16(Sample(in + c * bytes, wave));
        return;
    }
    const std::vector<TDownmixGains> gains = DownmixGains(wave);
    for (qint64 i = 0; i < frames; ++i, in += wave.BlockAlign) {
        double left = 0, right = 0;
        for (int c = 0; c < channels; ++c) {
            const double v = Sample(in + c * bytes, wave);
            left += gains[std::size_t(c)].Left * v;
            right += gains[std::size_t(c)].Right * v;
        }
        *out++ = ToInt16(Limit(left));
        *out++ = ToInt16(Limit(right));
    }
}

std::unique_ptr<TWaveSamples> TWaveSamples::Open(std::unique_ptr<QIODevice> source,
                                                 int silenceMilliseconds, TWaveProblem& problem)
{
    TWaveFormat wave;
    problem = TWaveProblem::Unreadable;
    if (!source || !source->isReadable() || source->isSequential() || !source->seek(0))
        return {};
    problem = ReadWaveHeader(*source, &wave);
    if (problem != TWaveProblem::None)
        return {};
    const qint64 silence = qint64(wave.SampleRate) * std::max(0, silenceMilliseconds) / 1000;
    return std::unique_ptr<TWaveSamples>(new TWaveSamples(std::move(source), wave, silence));
}

std::unique_ptr<TWaveSamples> TWaveSamples::OpenData(const QByteArray& wav, int silenceMilliseconds,
                                                     TWaveProblem& problem)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(wav);
    buffer->open(QIODevice::ReadOnly);
    return Open(std::move(buffer), silenceMilliseconds, problem);
}

std::unique_ptr<TWaveSamples> TWaveSamples::OpenFile(const QString& path, int silenceMilliseconds,
                                                     TWaveProblem& problem)
{
    // Read as the sound plays, a block at a time: the file's own buffer would only copy them.
    std::unique_ptr<QFile> file = OpenWaveFile(path, problem, QIODevice::Unbuffered);
    if (!file)
        return {};
    return Open(std::move(file), silenceMilliseconds, problem);
}

TWaveSamples::TWaveSamples(std::unique_ptr<QIODevice> source, const TWaveFormat& wave,
                           qint64 silenceFrames)
    : FSource(std::move(source)), FWave(wave), FFormat(PlayedFormat(wave)),
      FFramesLeft(wave.Frames()), FSilenceLeft(silenceFrames),
      FTotal((FFramesLeft + FSilenceLeft) * FFormat.bytesPerFrame())
{
    FSource->seek(wave.DataOffset);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TWaveSamples::~TWaveSamples() = default;

qint64 TWaveSamples::bytesAvailable() const
{
    return FTotal - FGiven + QIODevice::bytesAvailable();
}

qint64 TWaveSamples::readData(char* data, qint64 maxSize)
{
    const int outFrame = FFormat.bytesPerFrame();
    qint64 frames = maxSize / outFrame;
    qint64 given = 0;
    auto* out = reinterpret_cast<qint16*>(data);
    while (frames > 0 && FFramesLeft > 0) {
        const qint64 wanted = std::min({frames, FFramesLeft, BlockBytes / FWave.BlockAlign});
        FBlock.resize(qsizetype(wanted * FWave.BlockAlign));
        const qint64 read = FSource->read(FBlock.data(), FBlock.size());
        const qint64 got = read > 0 ? read / FWave.BlockAlign : 0;
        if (read > 0 && read % FWave.BlockAlign != 0)
            FSource->seek(FSource->pos() - read % FWave.BlockAlign); // keep to whole frames
        if (got == 0) {
            // The file has shrunk since its header was read: the rest is left out.
            FTotal -= FFramesLeft * outFrame;
            FFramesLeft = 0;
            break;
        }
        ConvertFrames(FBlock.constData(), got, FWave, out);
        out += got * FFormat.channelCount();
        given += got;
        frames -= got;
        FFramesLeft -= got;
    }
    if (FFramesLeft == 0 && frames > 0 && FSilenceLeft > 0) {
        const qint64 quiet = std::min(frames, FSilenceLeft);
        std::memset(out, 0, size_t(quiet * outFrame));
        given += quiet;
        FSilenceLeft -= quiet;
    }
    FGiven += given * outFrame;
    return given * outFrame;
}

qint64 TWaveSamples::writeData(const char*, qint64)
{
    return -1;
}

/*
 * Turns WAV data from a seekable device into 16-bit samples, mono or stereo, for a reader that
 * pulls them through readData, and adds a stretch of silence at the end. Open checks the header
 * and builds the stream; each read then fetches blocks of whole frames, has ConvertFrames convert
 * them, and counts down first the frames of the sound, then those of the silence. FTotal and
 * FGiven count output bytes, not file bytes, and bytesAvailable rests on their difference, so both
 * must keep in step with the frame counters.
 */
#include "uCueStream.h"

#include <QtEndian>
#include <algorithm>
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
            // The three bytes fill the top of the word so that their sign bit becomes its sign
            // bit: bytes 00 00 80 give 0x80000000, which is -1.0.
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
        // A NaN would pass through std::clamp unchanged and leave std::lround without a defined
        // result, so it counts as silence, as does an infinity.
        return std::isfinite(v) ? v : 0.0;
    }
    }
    return 0;
}

qint16 ToInt16(double v)
{
    // The inner clamp keeps huge float samples within what lround can return; the outer one cuts
    // 1.0, which gives 32768, to 32767.
    return qint16(std::clamp(std::lround(std::clamp(v, -2.0, 2.0) * 32768.0), -32768L, 32767L));
}

} // namespace

QAudioFormat CueOutputFormat(const TWaveFormat& wave)
{
    QAudioFormat format;
    format.setSampleRate(int(wave.SampleRate));
    // Must agree with ConvertFrames, which writes one mixed sample per frame when there are more
    // than two channels.
    format.setChannelCount(wave.Channels == 2 ? 2 : 1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

void ConvertFrames(const char* in, qint64 frames, const TWaveFormat& wave, qint16* out)
{
    const int channels = wave.Channels;
    const int bytes = wave.SampleBytes();
    for (qint64 i = 0; i < frames; ++i, in += wave.BlockAlign) {
        if (channels <= 2) {
            for (int c = 0; c < channels; ++c)
                *out++ = ToInt16(Sample(in + c * bytes, wave));
            continue;
        }
        // Dividing by the channel count keeps the mix within full scale: 0.9, 0.6 and 0.0 give
        // 0.5.
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += Sample(in + c * bytes, wave);
        *out++ = ToInt16(sum / channels);
    }
}

std::unique_ptr<TCueStream> TCueStream::Open(std::unique_ptr<QIODevice> source,
                                             int silenceMilliseconds, TWaveProblem& problem)
{
    TWaveFormat wave;
    problem = TWaveProblem::Unreadable;
    // A sequential device is refused because the stream seeks to the sample data and back over
    // partial frames.
    if (!source || !source->isReadable() || source->isSequential() || !source->seek(0))
        return {};
    problem = ReadWaveHeader(*source, &wave);
    if (problem != TWaveProblem::None)
        return {};
    // Counted in frames: 250 ms at 44100 Hz gives 11025. A negative duration gives no silence.
    const qint64 silence = qint64(wave.SampleRate) * std::max(0, silenceMilliseconds) / 1000;
    return std::unique_ptr<TCueStream>(new TCueStream(std::move(source), wave, silence));
}

TCueStream::TCueStream(std::unique_ptr<QIODevice> source, const TWaveFormat& wave,
                       qint64 silenceFrames)
    : FSource(std::move(source)), FWave(wave), FFormat(CueOutputFormat(wave)),
      FFramesLeft(wave.Frames()), FSilenceLeft(silenceFrames),
      FTotal((FFramesLeft + FSilenceLeft) * FFormat.bytesPerFrame())
{
    FSource->seek(wave.DataOffset);
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TCueStream::~TCueStream() = default;

qint64 TCueStream::bytesAvailable() const
{
    return FTotal - FGiven + QIODevice::bytesAvailable();
}

qint64 TCueStream::readData(char* data, qint64 maxSize)
{
    const int outFrame = FFormat.bytesPerFrame();
    // Only whole frames are handed out; room for less than one gives 0 bytes.
    qint64 frames = maxSize / outFrame;
    qint64 given = 0;
    auto* out = reinterpret_cast<qint16*>(data);
    while (frames > 0 && FFramesLeft > 0) {
        const qint64 wanted = std::min({frames, FFramesLeft, BlockBytes / FWave.BlockAlign});
        FBlock.resize(qsizetype(wanted * FWave.BlockAlign));
        const qint64 read = FSource->read(FBlock.data(), FBlock.size());
        const qint64 got = read > 0 ? read / FWave.BlockAlign : 0;
        // With 4-byte frames, a read of 10 bytes yields 2 frames and steps back 2 bytes, so the
        // next read starts on a frame.
        if (read > 0 && read % FWave.BlockAlign != 0)
            FSource->seek(FSource->pos() - read % FWave.BlockAlign); // keep to whole frames
        if (got == 0) {
            // The file has shrunk since its header was read: the rest is left out.
            FTotal -= FFramesLeft * outFrame;
            // Together with the smaller FTotal, this lets the stream still reach its end, after
            // the silence.
            FFramesLeft = 0;
            break;
        }
        ConvertFrames(FBlock.constData(), got, FWave, out);
        out += got * FFormat.channelCount();
        given += got;
        frames -= got;
        FFramesLeft -= got;
    }
    // The silence can start in the same read that delivers the last samples, so there is no short
    // read between them.
    if (FFramesLeft == 0 && frames > 0 && FSilenceLeft > 0) {
        const qint64 quiet = std::min(frames, FSilenceLeft);
        std::memset(out, 0, size_t(quiet * outFrame));
        given += quiet;
        FSilenceLeft -= quiet;
    }
    FGiven += given * outFrame;
    return given * outFrame;
}

qint64 TCueStream::writeData(const char*, qint64)
{
    return -1;
}

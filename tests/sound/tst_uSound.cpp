// The built-in clips as they are compiled into the program, the reading of WAV headers, the
// choice of what a cue plays, and the fallback to the warning sound.

#include "CueRecording.h"
#include "uCuePlayer.h"
#include "uSoundThread.h"
#include "uVarduleError.h"
#include "uWaveFile.h"
#include "uWaveFileCheck.h"
#include "uWaveSamples.h"

#include <QAudioSink>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

// Tests how built-in clips and WAV files are read, checked, converted to 16-bit samples and turned
// into cues, with the warning sound standing in for a file that cannot be played. Small builders
// assemble WAV bytes chunk by chunk, so a row can hold one wrong header field. Each table of rows
// feeds the test of the same name, which writes the bytes into a temporary folder made anew for
// that row. The samples of the clips are measured by loudness and by the share of power at one
// pitch. Tests of the kept check answer depend on waiting before and after a file changes, and the
// cleanup stops the sound thread before the folder goes.
Q_DECLARE_METATYPE(TCueKind)
Q_DECLARE_METATYPE(TWaveLayout)

namespace {

// How a float file is changed after a first check.
enum class TFileChange
{
    // With no change the kept answer has to serve again, so this row expects no further read of
    // the samples.
    None,
    SavedOverInPlace, // a NaN written into it, its size the same
    Replaced,         // another file with a NaN renamed over it
    CutShort,         // half its samples gone
};

// Longer than a file must be left alone for the answer of its check to be kept.
constexpr int SettleMs = 150;

// A second of a floating-point tone: a few blocks of samples.
QByteArray FloatTone()
{
    // One second at 44,100 samples of 4 bytes gives 176,400 bytes of samples after the 44-byte
    // header. That is enough for the scan to report progress more than once, which the tests that
    // count or hold its blocks need.
    return ToneWave({3, 1, 44100, 32}, 440, 1.0);
}

QByteArray WithNaN(QByteArray wav)
{
    // The offset skips the 44-byte header and 30,000 floats of 4 bytes, so the NaN lands at byte
    // 120,044. It lies well past the start, so a scan that looked only at the first block would
    // miss it. The array must be a mono 32-bit float file of more than 30,000 samples.
    qToLittleEndian(std::numeric_limits<float>::quiet_NaN(), wav.data() + 44 + 4 * 30000);
    return wav;
}

QByteArray U16(quint16 v)
{
    // The bytes may start uninitialized because the next call writes both of them. Storing through
    // qToLittleEndian keeps the fixture the same on a big-endian machine.
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray U32(quint32 v)
{
    // As with U16, the whole buffer is overwritten at once. A value such as 0xFFFFFFFF goes in
    // unchanged, which the rows with impossible sizes rely on.
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Chunk(const char* tag, const QByteArray& body, bool pad = true)
{
    // The size field holds the body's length without the pad byte, as RIFF has it. For "INFOabc"
    // it says 7, while 8 bytes follow, so a reader must step over the extra one to find the next
    // chunk. The tag must have at least four characters, since four are copied whatever its
    // length.
    QByteArray c = QByteArray(tag, 4) + U32(quint32(body.size())) + body;
    if (pad && body.size() % 2)
        c += '\0';
    return c;
}

QByteArray Fmt(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    // Bits are rounded up to whole bytes for each channel: 12 bits take 2 bytes, and 24-bit stereo
    // gives frames of 6. With 0 bits or 0 channels the result is 0, so rows that need another
    // frame size write their fields by hand.
    const quint16 align = quint16(channels * ((bits + 7) / 8));
    return U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

// WAVEFORMATEXTENSIBLE whose sub-format GUID begins with the given format tag.
QByteArray FmtExtensible(quint16 subTag, quint16 bits)
{
    // The 22 counts the bytes after that field: 2 for the valid bits, 4 for the speaker mask and
    // 16 for the GUID. The outer tag 0xFFFE says nothing of the samples, so a reader has to take
    // the format from subTag.
    return Fmt(0xFFFE, 1, 8000, bits) + U16(22) + U16(bits) + U32(4) + U16(subTag) +
           QByteArray::fromHex("000000001000800000aa00389b71");
}

QByteArray Riff(const QByteArray& chunks)
{
    // The RIFF size leaves out its own 8-byte header but counts the "WAVE" tag, hence the 4 added
    // to the chunks.
    return "RIFF" + U32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// Unsigned 8-bit samples rest at 128, so these hundred bytes are silence. Rows of other formats
// reuse them as plain bytes; read as floats or doubles they are finite numbers, so the scan for
// NaN and infinity lets them pass.
const QByteArray Samples8(100, char(0x80));

// RMS of the 8-bit unsigned samples in [from, to), as a fraction of full scale.
double Rms(const QByteArray& samples, qsizetype from, qsizetype to)
{
    // The range must not be empty, since the sum is divided by its length. A byte of 128 counts as
    // 0 and one of 0 as -1, so a full-scale sine comes out near 0.71.
    double sum = 0;
    for (qsizetype i = from; i < to; ++i) {
        const double v = (quint8(samples[i]) - 128.0) / 128.0;
        sum += v * v;
    }
    return std::sqrt(sum / double(to - from));
}

// Share of the signal's power at one frequency (Goertzel), 0..1.
double ToneShare(const QByteArray& samples, qsizetype from, qsizetype to, double frequency,
                 double rate)
{
    // The recurrence runs over the samples once and leaves in s1 and s2 what is needed for the
    // squared strength at this one frequency. That costs far less than a whole spectrum when only
    // one pitch matters.
    const double w = 2 * std::numbers::pi * frequency / rate;
    double s1 = 0, s2 = 0, total = 0;
    for (qsizetype i = from; i < to; ++i) {
        const double v = quint8(samples[i]) - 128.0;
        total += v * v;
        const double s = v + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    const double n = double(to - from);
    // The scaling makes a pure tone come out near 1. A sine of amplitude A over n samples has a
    // squared strength of (A*n/2)^2 and a total of A^2*n/2, and 2/n times the first equals the
    // second. A stretch of pure silence has a total of 0 and gives no usable share.
    return (2 * power / n) / total;
}

// Plays a cue through the function a run calls for that sound.
void PlayCue(TBuiltInSound sound, qint32 type, const QString& path)
{
    // Each sound has its own entry function, so a test that runs over the sounds goes through the
    // same call as a run and not through a shared shortcut.
    switch (sound) {
    case TBuiltInSound::Final:
        PlayFinalSound(type, path);
        break;
    case TBuiltInSound::Beep:
        PlayBeepSound(type, path);
        break;
    case TBuiltInSound::Warning:
        PlayWarningSound(type, path);
        break;
    }
}

QByteArray ReadResource(TBuiltInSound sound)
{
    // A clip that cannot be opened gives an empty array. Tests that compare the size first then
    // fail there, before they read at fixed offsets.
    QFile file(BuiltInSoundPath(sound));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// The declaration has to stand at global scope, after the enum, because it specializes a Qt
// template. It lets the enum be a column of a test table.
Q_DECLARE_METATYPE(TFileChange)

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each row of a table and not just once for a function,
    // so no row finds the files of another.
    void init();
    void cleanup();

    void clipHeader_data();
    void clipHeader();
    void beepEnvelope();
    void finalEnvelope();
    void warningChime();
    void clipsTellApart();
    void clipsLoadInThePlayer();

    void waveHeader_data();
    void waveHeader();
    void unreadableFile();
    void streamedFilePlaysToItsEnd_data();
    void streamedFilePlaysToItsEnd();
    void samplesThatAreNotNumbers_data();
    void samplesThatAreNotNumbers();
    void floatFileReadOnceWhileTheSame_data();
    void floatFileReadOnceWhileTheSame();
    void stoppedLookIsNotKept();
    void oneLookAtAFileAtATime();
    void checkOnAThreadOfItsOwn_data();
    void checkOnAThreadOfItsOwn();
    void madeByOtherPrograms_data();
    void madeByOtherPrograms();

    void chosenCue_data();
    void chosenCue();

    void converted_data();
    void converted();
    void streamOfAFileThatShrinks();

    void warningInPlaceOfUnplayableFile_data();
    void warningInPlaceOfUnplayableFile();
    void hostileFileGivesTheWarning_data();
    void hostileFileGivesTheWarning();
    void fileGoneAfterTheCheck_data();
    void fileGoneAfterTheCheck();
    void onlyOnTheInterfaceThread();
    void environmentChangedOnceOpen();

private:
    // Returns the full path. A second call with the same name empties the existing file and writes
    // it again, which some tests use to change a file behind a cue.
    QString WriteFile(const QString& name, const QByteArray& bytes);

    std::unique_ptr<QTemporaryDir> FDir; // the test's sound files
};

void TestSound::init()
{
    FDir = std::make_unique<QTemporaryDir>();
}

void TestSound::cleanup()
{
    // The thread is stopped before the folder is deleted, so the files of this test are not taken
    // away under a cue still in use there.
    SoundThread().Stop();
    FDir.reset();
}

QString TestSound::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = FDir->filePath(name);
    QFile file(path);
    // A fixture that cannot be written ends the whole program, since a result based on half a file
    // would mean nothing. The file is closed as the function returns, so its bytes are flushed
    // before the caller uses the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

void TestSound::clipHeader_data()
{
    // The sizes in each row hang together: the RIFF size is the file size less 8, and the data
    // size is the file size less 44. For the beep, 11580 gives 11572 and 11536.
    QTest::addColumn<TBuiltInSound>("sound");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("riffSize");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("dataSize");

    QTest::newRow("BEEP") << TBuiltInSound::Beep << 11580 << 11572 << 22050 << 11536;
    // Odd-sized data, no pad byte, and a RIFF size that counts none.
    QTest::newRow("FIN") << TBuiltInSound::Final << 20507 << 20499 << 11025 << 20463;
    // These samples are an odd number of bytes too, and last 19845 / 22050 = 0.9 s.
    QTest::newRow("AVERT") << TBuiltInSound::Warning << 19889 << 19881 << 22050 << 19845;
}

void TestSound::clipHeader()
{
    QFETCH(TBuiltInSound, sound);
    QFETCH(int, fileSize);
    QFETCH(int, riffSize);
    QFETCH(int, sampleRate);
    QFETCH(int, dataSize);

    const QByteArray wav = ReadResource(sound);
    // The size is compared before the fixed offsets are read, so a missing or short clip stops
    // here and the reads below stay inside the array.
    QCOMPARE(wav.size(), fileSize);
    const char* p = wav.constData();
    QCOMPARE(wav.left(4), "RIFF");
    QCOMPARE(qFromLittleEndian<quint32>(p + 4), quint32(riffSize));
    QCOMPARE(wav.mid(8, 8), "WAVEfmt ");
    QCOMPARE(qFromLittleEndian<quint32>(p + 16), 16u);
    QCOMPARE(qFromLittleEndian<quint16>(p + 20), quint16(1)); // PCM
    QCOMPARE(qFromLittleEndian<quint16>(p + 22), quint16(1)); // mono
    QCOMPARE(qFromLittleEndian<quint32>(p + 24), quint32(sampleRate));
    // With one channel of 8 bits a frame is one byte, so the bytes per second equal the sample
    // rate.
    QCOMPARE(qFromLittleEndian<quint32>(p + 28), quint32(sampleRate)); // bytes per second
    QCOMPARE(qFromLittleEndian<quint16>(p + 32), quint16(1));          // block align
    QCOMPARE(qFromLittleEndian<quint16>(p + 34), quint16(8));          // bits per sample
    QCOMPARE(wav.mid(36, 4), "data");
    QCOMPARE(qFromLittleEndian<quint32>(p + 40), quint32(dataSize));
    QCOMPARE(44 + dataSize, fileSize); // the data ends the file

    // Our own reader takes the clip as it is, the missing pad byte included.
    QBuffer buffer;
    buffer.setData(wav);
    buffer.open(QIODevice::ReadOnly);
    TWaveFormat format;
    QCOMPARE(ReadWaveHeader(buffer, &format), TWaveProblem::None);
    // The 44 is made up of 12 bytes of RIFF and WAVE, 24 of the fmt chunk with its header, and 8
    // of the data chunk's header. The other tests of the clips cut off this many bytes to reach
    // the samples.
    QCOMPARE(format.DataOffset, 44);
}

void TestSound::beepEnvelope()
{
    const QByteArray samples = ReadResource(TBuiltInSound::Beep).mid(44);
    QCOMPARE(samples.size(), 11536);
    // 50 ms are 1102.5 samples, rounded up. The 11,536 samples hold ten whole blocks; the 506 left
    // over are not in the list, and the check of the last 441 samples looks at the end instead.
    const qsizetype block = 1103; // 50 ms at 22,050 samples per second
    std::vector<double> rms;
    for (qsizetype at = 0; at + block <= samples.size(); at += block)
        rms.push_back(Rms(samples, at, at + block));

    // Loudest within the first 0.1 s, then each 50 ms softer than the one before.
    const auto loudest = std::max_element(rms.begin(), rms.end()) - rms.begin();
    // Being in one of the first two blocks allows for a short rise at the start. The loop below is
    // stricter about the rest, since each block must be softer than the one before it.
    QVERIFY2(loudest < 2, qPrintable(u"loudest block %1"_s.arg(loudest)));
    QVERIFY(rms.front() > 0.25);
    for (std::size_t i = 1; i < rms.size(); ++i)
        QVERIFY2(rms[i] < rms[i - 1], qPrintable(u"block %1 grows"_s.arg(i)));
    // Near silence at the end, and no click at either end.
    QVERIFY(Rms(samples, samples.size() - 441, samples.size()) < 0.01 * rms.front() * 3);
    // The resting value is 128, so a first or last sample within one step of it means that the
    // output does not jump as the clip starts or stops.
    QVERIFY(qAbs(quint8(samples.front()) - 128) <= 1);
    QVERIFY(qAbs(quint8(samples.back()) - 128) <= 1);
    // A clear tone: most of the power at 880 Hz (over 20 to 70 ms, while the decay is slight).
    QVERIFY(ToneShare(samples, 441, 1544, 880, 22050) > 0.8);
}

void TestSound::finalEnvelope()
{
    const QByteArray samples = ReadResource(TBuiltInSound::Final).mid(44);
    QCOMPARE(samples.size(), 20463);
    const double rate = 11025;
    // Seconds become a sample index by cutting off the fraction, so the ranges passed to level may
    // start or end one sample early but do not overlap one another.
    auto at = [&](double seconds) { return qsizetype(seconds * rate); };
    auto level = [&](double from, double to) { return Rms(samples, at(from), at(to)); };

    // The reference level is taken from 50 ms on, to leave the attack out of it. The limits below
    // are fractions of it, so the test judges the shape of the sound and not its absolute volume.
    const double full = level(0.05, 0.25);
    QVERIFY(full > 0.25);
    // Loud for about 1.25 s: every 50 ms up to 1.25 s stays within 80 % of the opening level.
    for (double t = 0.05; t < 1.2; t += 0.05)
        QVERIFY2(level(t, t + 0.05) > 0.8 * full, qPrintable(u"soft at %1 s"_s.arg(t)));
    // Then it fades out steadily to near silence.
    double previous = level(1.25, 1.30);
    QVERIFY(previous > 0.6 * full);
    // Each 50 ms step must be softer than the last, starting from the level at 1.25 s. Comparing
    // neighbours catches a bump in the fade that a single look at the end would miss.
    for (double t = 1.30; t < 1.80; t += 0.05) {
        const double now = level(t, t + 0.05);
        QVERIFY2(now < previous, qPrintable(u"fade grows at %1 s"_s.arg(t)));
        previous = now;
    }
    QVERIFY(level(1.45, 1.50) < 0.5 * full);
    // 220 samples are the last 20 ms at 11,025 samples per second.
    QVERIFY(Rms(samples, samples.size() - 220, samples.size()) < 0.03 * full);
    QVERIFY(qAbs(quint8(samples.front()) - 128) <= 1);
    QVERIFY(qAbs(quint8(samples.back()) - 128) <= 1);
    // A full second is measured here, where the beep has only 50 ms, because this tone holds its
    // level. A longer stretch also tells neighbouring pitches apart more sharply.
    QVERIFY(ToneShare(samples, at(0.1), at(1.1), 587.33, rate) > 0.7);
}

void TestSound::warningChime()
{
    const QByteArray samples = ReadResource(TBuiltInSound::Warning).mid(44);
    QCOMPARE(samples.size(), 19845);
    const double rate = 22050;
    auto at = [&](double seconds) { return qsizetype(seconds * rate); };
    auto level = [&](double from, double to) { return Rms(samples, at(from), at(to)); };

    // Three notes rising, G, C, E, each struck at 0, 0.15 and 0.30 s and heard over the ring of
    // the ones before.
    const std::array<double, 3> notes{783.99, 1046.50, 1318.51};
    // Each note is measured between its own strike and the next. Earlier notes are still ringing
    // then, so the limit of 0.7 also says that the new note stands out over them.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double struck = 0.15 * double(i);
        const double from = struck + 0.02;
        // The first two windows stop 10 ms before the next strike: the second note is struck at
        // 0.15 s and measured from 0.17 to 0.29 s. The last has no follower, so its window runs on
        // to 0.6 s.
        const double to = i + 1 < notes.size() ? struck + 0.14 : 0.6;
        QVERIFY2(ToneShare(samples, at(from), at(to), notes[i], rate) > 0.7,
                 qPrintable(u"note %1"_s.arg(i)));
        // Each strike is heard as one: louder just after it than just before.
        if (i > 0)
            QVERIFY2(level(struck + 0.005, struck + 0.03) > 1.2 * level(struck - 0.03, struck),
                     qPrintable(u"strike %1"_s.arg(i)));
    }
    // Checked apart from the ratios above, since a chime could have the right shape and still be
    // too soft to hear.
    QVERIFY(level(0.30, 0.40) > 0.25);
    // The last note rings down steadily, to near silence at the clip's end, without a click.
    double previous = level(0.35, 0.40);
    // The windows carry on from the one at 0.35 s up to the clip's end at 0.9 s. The start is set
    // after the last strike, because a new note would break the steady fall.
    for (double t = 0.40; t < 0.85; t += 0.05) {
        const double now = level(t, t + 0.05);
        QVERIFY2(now < previous, qPrintable(u"grows at %1 s"_s.arg(t)));
        previous = now;
    }
    // At 22,050 samples per second these 220 samples are the last 10 ms, half as long as the same
    // count in the final sound.
    QVERIFY(Rms(samples, samples.size() - 220, samples.size()) < 0.03 * level(0.30, 0.40));
    QVERIFY(qAbs(quint8(samples.front()) - 128) <= 1);
    QVERIFY(qAbs(quint8(samples.back()) - 128) <= 1);
    // Loud enough, and never clipped.
    int low = 255;
    // The two extremes start at the wrong ends, so the first sample replaces both.
    int high = 0;
    for (const char sample : samples) {
        low = std::min(low, int(quint8(sample)));
        high = std::max(high, int(quint8(sample)));
    }
    // A sample of 0 or 255 would sit on the limit of the 8-bit range and might be clipped. The
    // peak must pass 228, so a clip that is merely quiet fails as well.
    QVERIFY2(low > 0 && high < 255 && high - 128 > 100,
             qPrintable(u"%1 to %2"_s.arg(low).arg(high)));
}

void TestSound::clipsTellApart()
{
    // Each clip's own pitch carries little of the others' power: a teacher hears three sounds.
    struct TPitch
    {
        // Used both to pick the clip and to tell its own pitch from the others in the inner loop.
        TBuiltInSound Sound;
        double Frequency; // its note: the warning's last, the one that rings longest
        double From;      // s, a stretch where that note is the clip's main sound
        double To;
    };
    // The order matters: the lengths are gathered in it, so index 0 is the beep, 1 the final sound
    // and 2 the warning in the last check.
    const std::array<TPitch, 3> clips{TPitch{TBuiltInSound::Beep, 880, 0.02, 0.07},
                                      TPitch{TBuiltInSound::Final, 587.33, 0.1, 1.1},
                                      TPitch{TBuiltInSound::Warning, 1318.51, 0.32, 0.6}};
    QList<qsizetype> lengths;
    for (const TPitch& clip : clips) {
        const QByteArray wav = ReadResource(clip.Sound);
        // Read from the header because the clips do not share a rate; the final sound runs at half
        // that of the other two. With a wrong rate both the window and the frequency would be off.
        const double rate = qFromLittleEndian<quint32>(wav.constData() + 24);
        const QByteArray samples = wav.mid(44);
        const auto from = qsizetype(clip.From * rate);
        const auto to = qsizetype(clip.To * rate);
        // Each clip is measured at all three pitches, its own included, over its own window. That
        // makes nine shares, three that must be high and six that must be close to nothing.
        for (const TPitch& other : clips) {
            const double share = ToneShare(samples, from, to, other.Frequency, rate);
            if (other.Sound == clip.Sound)
                QVERIFY2(share > 0.7, qPrintable(u"own pitch %1"_s.arg(share)));
            else
                QVERIFY2(share < 0.05, qPrintable(u"%1 Hz: %2"_s.arg(other.Frequency).arg(share)));
        }
        // Worked out in whole milliseconds: 11536 * 1000 / 22050 gives 523 for the beep, 1856
        // comes out for the final sound and 900 for the warning.
        lengths << samples.size() * 1000 / qsizetype(rate);
    }
    // And three lengths: the beep about half a second, the warning under one, the final sound
    // near two.
    QVERIFY2(lengths[0] < 600 && lengths[2] >= 600 && lengths[2] <= 1000 && lengths[1] > 1500,
             qPrintable(u"%1 ms, %2 ms, %3 ms"_s.arg(lengths[0]).arg(lengths[1]).arg(lengths[2])));
}

void TestSound::clipsLoadInThePlayer()
{
    // Qt's WAV reader takes 8-bit unsigned samples and the data chunk without its pad byte: each
    // built-in clip, as the player reads it, has a header it plays.
    for (const TBuiltInSound sound : AllBuiltInSounds) {
        // The clip is read whole into memory first and the header then parsed from the buffer, so
        // the parser meets a plain seekable device and not the resource file.
        QFile file(BuiltInSoundPath(sound));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QBuffer clip;
        clip.setData(file.readAll());
        QVERIFY(clip.open(QIODevice::ReadOnly));
        QCOMPARE(ReadWaveHeader(clip), TWaveProblem::None);
    }
}

void TestSound::waveHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TWaveProblem>("problem");

    // This plain chunk serves the rows that are about something else, so the one odd thing in them
    // is the thing named.
    const QByteArray fmt8 = Chunk("fmt ", Fmt(1, 1, 8000, 8));
    const QByteArray data = Chunk("data", Samples8);
    QTest::newRow("8-bit mono") << Riff(fmt8 + data) << TWaveProblem::None;
    QTest::newRow("16-bit stereo")
        << Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16)) + Chunk("data", QByteArray(400, 0)))
        << TWaveProblem::None;
    QTest::newRow("odd data without pad byte")
        << Riff(fmt8 + Chunk("data", QByteArray(101, char(0x80)), false)) << TWaveProblem::None;
    // The LIST body has 7 bytes and the junk one 3, each followed by a pad byte. A reader that
    // forgot the padding would look for the next tag one byte early and miss the fmt chunk.
    QTest::newRow("chunks before fmt, odd one padded")
        << Riff(Chunk("LIST", "INFOabc") + Chunk("junk", QByteArray(3, 'x')) + fmt8 + data)
        << TWaveProblem::None;
    QTest::newRow("fmt of 18 bytes")
        << Riff(Chunk("fmt ", Fmt(1, 1, 8000, 8) + U16(0)) + data) << TWaveProblem::None;
    QTest::newRow("extensible PCM")
        << Riff(Chunk("fmt ", FmtExtensible(1, 16)) + Chunk("data", QByteArray(200, 0)))
        << TWaveProblem::None;

    QTest::newRow("empty file") << QByteArray() << TWaveProblem::NotRiffWave;
    QTest::newRow("text") << "Ceci n'est pas un son.\n"_ba << TWaveProblem::NotRiffWave;
    QTest::newRow("RIFF but AVI") << ("RIFF" + U32(4) + "AVI ") << TWaveProblem::NotRiffWave;
    // Seven bytes, so the file ends inside the size field and even the first fixed header cannot
    // be read.
    QTest::newRow("RIFF cut short") << "RIFF\x04\0\0"_ba << TWaveProblem::NotRiffWave;

    // A frame takes 6 bytes here, so the 60 bytes are ten whole frames.
    QTest::newRow("24-bit stereo")
        << Riff(Chunk("fmt ", Fmt(1, 2, 96000, 24)) + Chunk("data", QByteArray(60, 0)))
        << TWaveProblem::None;
    QTest::newRow("32-bit") << Riff(Chunk("fmt ", Fmt(1, 1, 192000, 32)) + Chunk("data", Samples8))
                            << TWaveProblem::None;
    QTest::newRow("float") << Riff(Chunk("fmt ", Fmt(3, 1, 8000, 32)) + Chunk("data", Samples8))
                           << TWaveProblem::None;
    // Frames of two doubles take 16 bytes. The 100 bytes hold six of them and 4 bytes over, and
    // the incomplete end does not make the file unplayable.
    QTest::newRow("double") << Riff(Chunk("fmt ", Fmt(3, 2, 8000, 64)) + Chunk("data", Samples8))
                            << TWaveProblem::None;
    QTest::newRow("extensible float")
        << Riff(Chunk("fmt ", FmtExtensible(3, 32)) + Chunk("data", Samples8))
        << TWaveProblem::None;
    // The 12 bits sit in 2 bytes, so the frame size in the header is 2 and the 100 bytes make 50
    // samples.
    QTest::newRow("12 bits in 16")
        << Riff(Chunk("fmt ", Fmt(1, 1, 8000, 12)) + data) << TWaveProblem::None;
    // Together with the 999 Hz row this fixes the lower limit as part of the accepted range; the
    // rows at 384,000 and 384,001 Hz do the same at the top.
    QTest::newRow("1 kHz, the slowest")
        << Riff(Chunk("fmt ", Fmt(1, 1, 1000, 8)) + data) << TWaveProblem::None;
    QTest::newRow("384 kHz, the fastest")
        << Riff(Chunk("fmt ", Fmt(1, 1, 384000, 8)) + data) << TWaveProblem::None;
    QTest::newRow("8 channels") << Riff(Chunk("fmt ", Fmt(1, 8, 48000, 16)) +
                                        Chunk("data", QByteArray(160, 0)))
                                << TWaveProblem::None;

    // Compressed files often have 0 bits, and Fmt then writes a frame size of 0 as well. The row
    // shows that the format tag is judged before those fields, so the answer names the real
    // reason.
    QTest::newRow("MP3 in WAV") << Riff(Chunk("fmt ", Fmt(0x55, 1, 8000, 0)) + data)
                                << TWaveProblem::Compressed;
    QTest::newRow("A-law") << Riff(Chunk("fmt ", Fmt(6, 1, 8000, 8)) + data)
                           << TWaveProblem::Compressed;
    // The outer tag is the extensible one, so the compression can be seen only in the sub-format.
    QTest::newRow("extensible MP3")
        << Riff(Chunk("fmt ", FmtExtensible(0x55, 16)) + data) << TWaveProblem::Compressed;
    // The tag for floats is accepted at 32 and 64 bits in the rows above, so the width alone is
    // what refuses this one.
    QTest::newRow("16-bit float") << Riff(Chunk("fmt ", Fmt(3, 1, 8000, 16)) + data)
                                  << TWaveProblem::NotPcm;
    QTest::newRow("40-bit") << Riff(Chunk("fmt ", Fmt(1, 1, 8000, 40)) + data)
                            << TWaveProblem::NotPcm;
    // Written out by hand because Fmt would make the frame size 0 too. With a frame size of 1 the
    // missing bits are the only fault in the header.
    QTest::newRow("no bits")
        << Riff(Chunk("fmt ", U16(1) + U16(1) + U32(8000) + U32(8000) + U16(1) + U16(0)) + data)
        << TWaveProblem::NotPcm;

    // Headers outside what a sound card plays.
    QTest::newRow("no channels") << Riff(Chunk("fmt ", Fmt(1, 0, 8000, 8)) + data)
                                 << TWaveProblem::OutOfRange;
    QTest::newRow("9 channels") << Riff(Chunk("fmt ", Fmt(1, 9, 8000, 8)) + data)
                                << TWaveProblem::TooManyChannels;
    // The largest channel count that fits a signed 16-bit number. It must be refused for the count
    // itself, before anything is sized by it.
    QTest::newRow("32767 channels")
        << Riff(Chunk("fmt ", Fmt(1, 32767, 8000, 8)) + data) << TWaveProblem::TooManyChannels;
    QTest::newRow("no sample rate")
        << Riff(Chunk("fmt ", Fmt(1, 1, 0, 8)) + data) << TWaveProblem::RateOutOfRange;
    QTest::newRow("2 Hz") << Riff(Chunk("fmt ", Fmt(1, 1, 2, 16)) + data)
                          << TWaveProblem::RateOutOfRange;
    QTest::newRow("999 Hz") << Riff(Chunk("fmt ", Fmt(1, 1, 999, 8)) + data)
                            << TWaveProblem::RateOutOfRange;
    QTest::newRow("384,001 Hz") << Riff(Chunk("fmt ", Fmt(1, 1, 384001, 8)) + data)
                                << TWaveProblem::RateOutOfRange;
    // At this rate the figure is also -1 if taken as a signed 32-bit number, so the check has to
    // be made on the unsigned value.
    QTest::newRow("4,294,967,295 Hz")
        << Riff(Chunk("fmt ", Fmt(1, 1, 0xFFFFFFFF, 8)) + data) << TWaveProblem::RateOutOfRange;
    // A frame size of 0 would be a divisor of 0 when frames are counted, so it has to be refused
    // before that.
    QTest::newRow("no block align")
        << Riff(Chunk("fmt ", U16(1) + U16(2) + U32(8000) + U32(0) + U16(0) + U16(16)) + data)
        << TWaveProblem::OutOfRange;
    // Two channels cannot share a frame of 3 bytes evenly; with 8 bits each they need 2.
    QTest::newRow("block align not a whole frame")
        << Riff(Chunk("fmt ", U16(1) + U16(2) + U32(8000) + U32(0) + U16(3) + U16(8)) + data)
        << TWaveProblem::OutOfRange;

    // Both chunks are there but in the wrong order. Samples that come before their format count as
    // having none.
    QTest::newRow("data before fmt") << Riff(data + fmt8) << TWaveProblem::NoFormat;
    QTest::newRow("fmt cut short")
        << Riff(Chunk("fmt ", Fmt(1, 1, 8000, 8).left(10)) + data) << TWaveProblem::NoFormat;
    // There is neither a format nor any data here, and the missing format is the one reported.
    QTest::newRow("no fmt at all") << Riff(Chunk("LIST", "INFO")) << TWaveProblem::NoFormat;

    QTest::newRow("no data chunk") << Riff(fmt8) << TWaveProblem::NoData;
    // The size is 0 and nothing follows it. That differs from a streamed file whose size was left
    // at 0 but whose samples are there.
    QTest::newRow("empty data") << Riff(fmt8 + Chunk("data", {})) << TWaveProblem::NoData;
    // A frame takes 4 bytes and the size says 3. Chunk adds a pad byte, so 4 bytes do follow; a
    // reader that counted the padding as sound would find one whole frame here.
    QTest::newRow("less than a frame")
        << Riff(Chunk("fmt ", Fmt(1, 2, 8000, 16)) + Chunk("data", "abc")) << TWaveProblem::NoData;

    // A "data" size beyond the file: the samples run to its end (see streamedFile).
    QTest::newRow("data promised, none there")
        << Riff(fmt8 + "data" + U32(1000)) << TWaveProblem::NoData;
    QTest::newRow("data one byte short")
        << Riff(fmt8 + "data" + U32(101) + Samples8) << TWaveProblem::None;
    // The sum of offset and size must not be made in 32 bits: 44 + 0xFFFFFFFF would wrap to 43, a
    // place before the samples.
    QTest::newRow("data of 4 GiB")
        << Riff(fmt8 + "data" + U32(0xFFFFFFFF) + Samples8) << TWaveProblem::None;
    // A size that runs to the end of the file is tolerated, but that must not hide the rate, which
    // is still refused.
    QTest::newRow("rate nonsense, data of 4 GiB")
        << Riff(Chunk("fmt ", Fmt(1, 1, 0xFFFFFFFF, 8)) + "data" + U32(0xFFFFFFFF) + Samples8)
        << TWaveProblem::RateOutOfRange;
    QTest::newRow("frame size nonsense, data of 4 GiB")
        << Riff(Chunk("fmt ", U16(1) + U16(2) + U32(8000) + U32(0) + U16(3) + U16(8)) + "data" +
                U32(0xFFFFFFFF) + Samples8)
        << TWaveProblem::OutOfRange;
    // Sizes of other chunks beyond the file.
    QTest::newRow("chunk larger than the file")
        << Riff(fmt8 + "junk" + U32(0xFFFFFFFF) + data) << TWaveProblem::Truncated;
    // Only the data chunk may promise more than there is. The 16 bytes of a good format do follow,
    // yet the chunk's end lies outside the file, so it is refused.
    QTest::newRow("fmt larger than the file")
        << Riff("fmt " + U32(0x7FFFFFFF) + Fmt(1, 1, 8000, 8)) << TWaveProblem::Truncated;
}

void TestSound::waveHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TWaveProblem, problem);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The parser is asked directly first, so that a failure here points at the header reading and
    // one in the next check at the way files are opened or scanned.
    QCOMPARE(ReadWaveHeader(buffer), problem);
    // The same through a file on disk, as the cues read them.
    QCOMPARE(CheckWaveFile(WriteFile(u"son.wav"_s, bytes)), problem);
}

void TestSound::unreadableFile()
{
    // Permissions do not bind the superuser, so the file would open and the test would fail for no
    // fault of the code, for instance in a container.
    if (::geteuid() == 0)
        QSKIP("the superuser reads every file");
    const QString path = WriteFile(
        u"secret.wav"_s, Riff(Chunk("fmt ", Fmt(1, 1, 8000, 8)) + Chunk("data", Samples8)));
    // The owner keeps the right to write but not to read. The file can still be removed
    // afterwards, as that depends on the folder's permissions.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QCOMPARE(CheckWaveFile(path), TWaveProblem::Unreadable);
}

void TestSound::streamedFilePlaysToItsEnd_data()
{
    // A size that is 0 or too large stands for "up to the end of the file"; the last row, with a
    // true size, is there for comparison.
    QTest::addColumn<quint32>("dataSize"); // as the header says
    QTest::addColumn<int>("tail");         // bytes after the last whole frame

    // ffmpeg writing to a pipe leaves both sizes at 0xFFFFFFFF, sox at 0x7FFFF000; others 0.
    QTest::newRow("0xFFFFFFFF, as ffmpeg leaves it") << 0xFFFFFFFFu << 0;
    QTest::newRow("0x7FFFF000, as sox leaves it") << 0x7FFFF000u << 0;
    QTest::newRow("0") << 0u << 0;
    // The samples take 2,000 bytes, so 2,002 is just one 16-bit frame too many, the smallest
    // excess in whole frames.
    QTest::newRow("one frame more than the file holds") << 2002u << 0;
    // One stray byte makes 2,001, of which 1,000 frames can be played. The byte has to be dropped
    // and not read as half a sample.
    QTest::newRow("half a frame at the end") << 0xFFFFFFFFu << 1;
    QTest::newRow("the true size") << 2000u << 0;
}

void TestSound::streamedFilePlaysToItsEnd()
{
    QFETCH(quint32, dataSize);
    QFETCH(int, tail);

    // 1,000 frames of 16-bit mono after a LIST chunk, as ffmpeg writes them.
    const QByteArray tone = ToneWave({1, 1, 8000, 16}, 440, 0.125);
    // The tone's own header is cut off, because the test puts the same samples behind a header
    // with other sizes.
    const QByteArray samples = tone.mid(44);
    QCOMPARE(samples.size(), 2000);
    // The RIFF size is wrong in each row, 0 even where the data size is true, so a reader that
    // trusted it would fail. With the 24 bytes of the LIST chunk the samples start at byte 68 and
    // not 44.
    QByteArray wav = "RIFF" + U32(dataSize == 2000 ? 0 : 0xFFFFFFFF) + "WAVE" +
                     Chunk("fmt ", Fmt(1, 1, 8000, 16)) +
                     Chunk("LIST", "INFOISFT\4\0\0\0abc\0"_ba) + "data" + U32(dataSize) + samples +
                     QByteArray(tail, '\x7f');
    TWaveFormat format;
    QCOMPARE(CheckWaveFile(WriteFile(u"flux.wav"_s, wav), &format), TWaveProblem::None);
    QCOMPARE(format.Frames(), 1000);

    // Played whole, and no further.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(wav);
    buffer->open(QIODevice::ReadOnly);
    TWaveProblem problem = TWaveProblem::Missing;
    // The stream takes over the buffer through the moved pointer. The 0 asks for no silence after
    // the samples, so what is read can be compared with them directly.
    const auto stream = TWaveSamples::Open(std::move(buffer), 0, problem);
    QVERIFY(stream);
    // Compared as hex so that a failure prints readable bytes. Equality also shows that neither
    // the LIST chunk nor the stray byte got into the sound.
    QCOMPARE(stream->readAll().toHex(), samples.toHex());
}

void TestSound::samplesThatAreNotNumbers_data()
{
    QTest::addColumn<TWaveLayout>("layout");
    // Counts samples across the channels, not frames. The right channel of frame 40,000 in a
    // stereo file is therefore 2 * 40000 + 1.
    QTest::addColumn<qint64>("at"); // the sample made not a number, -1 for none
    QTest::addColumn<double>("value");
    QTest::addColumn<TWaveProblem>("problem");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TWaveLayout f32{3, 1, 44100, 32}, f64{3, 2, 44100, 64};
    // 44,100 samples: more than one block of the scan.
    QTest::newRow("float, numbers") << f32 << qint64(-1) << 0.0 << TWaveProblem::None;
    QTest::newRow("float, NaN first") << f32 << qint64(0) << nan << TWaveProblem::NotANumber;
    QTest::newRow("float, +inf after the first block")
        << f32 << qint64(30000) << inf << TWaveProblem::NotANumber;
    // The index starts at 0, so 44,099 is the last of the 44,100 samples. A scan that drops a
    // short last block would miss it.
    QTest::newRow("float, -inf last") << f32 << qint64(44099) << -inf << TWaveProblem::NotANumber;
    QTest::newRow("double, NaN in the right channel")
        << f64 << qint64(2 * 40000 + 1) << nan << TWaveProblem::NotANumber;
    // 1e300 fits a double but not a float, where it would become infinity. A scan that narrowed
    // the value before testing it would wrongly refuse this file.
    QTest::newRow("double, huge but a number") << f64 << qint64(7) << 1e300 << TWaveProblem::None;
}

void TestSound::samplesThatAreNotNumbers()
{
    QFETCH(TWaveLayout, layout);
    QFETCH(qint64, at);
    QFETCH(double, value);
    QFETCH(TWaveProblem, problem);

    QByteArray wav = ToneWave(layout, 440, 1.0);
    if (at >= 0) {
        // The byte offset is the header plus the index times the sample's size: index 80,001 of a
        // 64-bit file lies at 44 + 640,008. The value is then stored in the width of the file.
        char* p = wav.data() + 44 + at * (layout.Bits / 8);
        if (layout.Bits == 32)
            qToLittleEndian(float(value), p);
        else
            qToLittleEndian(value, p);
    }
    QCOMPARE(CheckWaveFile(WriteFile(u"flottant.wav"_s, wav)), problem);
    // Refused as a cue as well: the warning sound, not silence.
    const TSoundCue cue = ChooseSoundCue(1, FDir->filePath(u"flottant.wav"_s), TBuiltInSound::Beep);
    QCOMPARE(cue.Problem, problem);
}

void TestSound::floatFileReadOnceWhileTheSame_data()
{
    QTest::addColumn<TFileChange>("change");
    QTest::addColumn<TWaveProblem>("after");

    QTest::newRow("left alone: kept") << TFileChange::None << TWaveProblem::None;
    QTest::newRow("saved over in place, same size")
        << TFileChange::SavedOverInPlace << TWaveProblem::NotANumber;
    QTest::newRow("replaced by another file") << TFileChange::Replaced << TWaveProblem::NotANumber;
    // The shorter file is still free of NaN, so the answer is the same as before. Only the count
    // of reads shows that it was worked out anew.
    QTest::newRow("cut short") << TFileChange::CutShort << TWaveProblem::None;
}

void TestSound::floatFileReadOnceWhileTheSame()
{
    QFETCH(TFileChange, change);
    QFETCH(TWaveProblem, after);

    const QString path = WriteFile(u"flottant.wav"_s, FloatTone());
    // The file has just been written, and an answer about so fresh a file would not be kept.
    // Without this wait the later checks would read it again.
    QTest::qWait(SettleMs);
    int reads = 0;
    // The scan calls this as it goes. Returning true lets it carry on; the count shows whether the
    // samples were read at all.
    const TCheckProgress counting = [&reads](qint64, qint64) {
        ++reads;
        return true;
    };
    QCOMPARE(CheckWaveFile(path, nullptr, counting), TWaveProblem::None);
    // More than one call proves that the file spans several blocks, so the NaN written later lies
    // in a part that needs a real scan.
    QVERIFY(reads > 1);
    // The cues of a run, and the options window, find the answer made.
    reads = 0;
    for (int cue = 0; cue < 3; ++cue)
        QCOMPARE(CheckWaveFile(path, nullptr, counting), TWaveProblem::None);
    QCOMPARE(ChooseSoundCue(1, path, TBuiltInSound::Beep).Kind, TCueKind::File);
    QCOMPARE(reads, 0);

    switch (change) {
    case TFileChange::None:
        break;
    // Opened for reading and writing, the file is not emptied. It stays the same file with the
    // same size, so neither of these can give the change away.
    case TFileChange::SavedOverInPlace: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray bad = WithNaN(FloatTone());
        // Only the 4 bytes of sample 30,000 are written over, those at which WithNaN puts its
        // value.
        QVERIFY(file.seek(44 + 4 * 30000));
        QCOMPARE(file.write(bad.mid(44 + 4 * 30000, 4)), 4);
        break;
    }
    case TFileChange::Replaced: {
        const QString other = WriteFile(u"autre.wav"_s, WithNaN(FloatTone()));
        // The C rename replaces an existing file in one step, while QFile::rename refuses to
        // overwrite one. The path then leads to another file of the same length.
        QCOMPARE(
            std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()),
            0);
        break;
    }
    case TFileChange::CutShort:
        QVERIFY(QFile::resize(path, 44 + FloatTone().size() / 2));
        break;
    }
    // Waits again so that the changed file, too, has been left alone long enough before it is
    // looked at.
    QTest::qWait(SettleMs);
    reads = 0;
    QCOMPARE(CheckWaveFile(path, nullptr, counting), after);
    // The samples must be read again exactly when something changed. The row that was cut short
    // depends on this line, because its answer alone is no proof.
    QCOMPARE(reads > 0, change != TFileChange::None);
    QCOMPARE(ChooseSoundCue(1, path, TBuiltInSound::Beep).Problem, after);
}

void TestSound::stoppedLookIsNotKept()
{
    // The file holds a NaN so that the two outcomes differ. Had the broken-off scan been kept as a
    // pass, the next check would say None.
    const QString path = WriteFile(u"flottant.wav"_s, WithNaN(FloatTone()));
    QTest::qWait(SettleMs);
    // Returning false on the first call breaks the scan off. The answer is then Unchecked, which
    // says neither that the file plays nor that it does not.
    QCOMPARE(CheckWaveFile(path, nullptr, [](qint64, qint64) { return false; }),
             TWaveProblem::Unchecked);
    // Nothing was learnt: the next check reads the file through.
    QCOMPARE(CheckWaveFile(path), TWaveProblem::NotANumber);
}

void TestSound::oneLookAtAFileAtATime()
{
    const QString path = WriteFile(u"flottant.wav"_s, FloatTone());
    QTest::qWait(SettleMs);
    // The first look is held on its first block...
    QSemaphore started;
    QSemaphore release;
    std::thread first([&] {
        bool held = false;
        CheckWaveFile(path, nullptr, [&](qint64, qint64) {
            // The exchange returns the old value, so the wait happens at the first block only.
            // Later blocks run straight through after a single release.
            if (!std::exchange(held, true)) {
                started.release();
                release.acquire();
            }
            return true;
        });
    });
    // The limit of ten seconds makes a scan that does not begin show up as a failure instead of a
    // test that waits for good.
    QVERIFY(started.tryAcquire(1, 10000));
    // ...and a cue meanwhile waits for its answer rather than reading the file again.
    std::atomic_bool answered = false;
    // This need not be atomic, as it is read only after the thread has been joined. The flag above
    // is read while the thread may still run, so it must be.
    TWaveProblem second = TWaveProblem::Unchecked;
    std::thread cue([&] {
        second = CheckWaveFile(path);
        answered = true;
    });
    // Gives the second thread time to reach the check and, if it did not wait for the first, to
    // finish reading this small file.
    QTest::qWait(300);
    // Noted before the release and judged only after both joins. A failing QVERIFY leaves the
    // function at once, and destroying a std::thread that has not been joined would end the
    // program.
    const bool answeredWhileHeld = answered;
    release.release();
    first.join();
    cue.join();
    QVERIFY(!answeredWhileHeld);
    QCOMPARE(second, TWaveProblem::None);
}

void TestSound::checkOnAThreadOfItsOwn_data()
{
    QTest::addColumn<QByteArray>("bytes"); // of the file; null for none
    QTest::addColumn<TWaveProblem>("problem");

    QTest::newRow("float plays") << FloatTone() << TWaveProblem::None;
    QTest::newRow("float with a NaN") << WithNaN(FloatTone()) << TWaveProblem::NotANumber;
    QTest::newRow("16-bit at 2 Hz")
        << ToneWave({1, 1, 2, 16}, 440, 1.0) << TWaveProblem::RateOutOfRange;
    // A null array means that no file is written, so the check is started on a path where nothing
    // stands.
    QTest::newRow("no file") << QByteArray() << TWaveProblem::Missing;
}

void TestSound::checkOnAThreadOfItsOwn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TWaveProblem, problem);

    const QString path =
        bytes.isNull() ? FDir->filePath(u"absent.wav"_s) : WriteFile(u"son.wav"_s, bytes);
    TWaveFileCheck check;
    // The spy is connected before the start, so that a quick answer cannot slip by.
    QSignalSpy finished(&check, &TWaveFileCheck::Finished);
    check.Start(path);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<TWaveProblem>(), problem);
    // The format comes with the answer even when the file is refused, so the rate of 2 Hz can
    // still be shown. With no file there is no header and the rate stays 0.
    QCOMPARE(finished.at(0).at(1).value<TWaveFormat>().SampleRate,
             bytes.isNull() ? 0u : quint32(problem == TWaveProblem::RateOutOfRange ? 2 : 44100));
    // Finished may arrive a moment before the check has stopped running, so the test waits for
    // that and does not demand it at once.
    QVERIFY(QTest::qWaitFor([&] { return !check.Running(); }, 5000));
}

void TestSound::madeByOtherPrograms_data()
{
    // Run through a shell because some rows pipe the output through cat. The writing program then
    // cannot seek back to fill in the sizes, which is the point of those rows.
    QTest::addColumn<QString>("command"); // run by sh in the test's folder; writes f.wav
    QTest::addColumn<TWaveProblem>("problem");
    QTest::addColumn<quint16>("formatTag"); // of a compressed file

    const QString sine = u"-f lavfi -i sine=f=440:d=1.5"_s;
    // The stated return type turns the joined pieces into a QString at once. Left to be deduced,
    // it could be Qt's string builder type, which refers to temporaries that are gone after the
    // return.
    auto ffmpeg = [&](const QString& options) -> QString {
        return u"ffmpeg -v error -nostdin "_s + sine + u' ' + options;
    };
    auto sox = [](const QString& options) -> QString {
        return u"sox -V1 -n "_s + options + u" f.wav synth 1.5 sine 440"_s;
    };
    const auto none = TWaveProblem::None;
    // Played, and compared with sox's own reading of the file.
    QTest::newRow("ffmpeg, 16-bit") << ffmpeg(u"f.wav"_s) << none << quint16(0);
    QTest::newRow("ffmpeg to a pipe") << ffmpeg(u"-f wav - | cat > f.wav"_s) << none << quint16(0);
    QTest::newRow("ffmpeg to a pipe, 24-bit stereo")
        << ffmpeg(u"-ac 2 -c:a pcm_s24le -f wav - | cat > f.wav"_s) << none << quint16(0);
    QTest::newRow("ffmpeg, float 48 kHz")
        << ffmpeg(u"-ar 48000 -c:a pcm_f32le f.wav"_s) << none << quint16(0);
    QTest::newRow("ffmpeg, double") << ffmpeg(u"-c:a pcm_f64le f.wav"_s) << none << quint16(0);
    QTest::newRow("ffmpeg, 8-bit stereo")
        << ffmpeg(u"-ac 2 -c:a pcm_u8 f.wav"_s) << none << quint16(0);
    QTest::newRow("ffmpeg, 32-bit") << ffmpeg(u"-c:a pcm_s32le f.wav"_s) << none << quint16(0);
    QTest::newRow("sox, 16-bit 22.05 kHz") << sox(u"-r 22050 -b 16"_s) << none << quint16(0);
    QTest::newRow("sox, 24-bit stereo 96 kHz")
        << sox(u"-r 96000 -b 24 -c 2"_s) << none << quint16(0);
    QTest::newRow("sox, 8-bit 8 kHz") << sox(u"-r 8000 -b 8"_s) << none << quint16(0);
    QTest::newRow("sox to a pipe")
        << u"sox -V1 -n -r 44100 -b 16 -t wav - synth 1.5 sine 440 | cat > f.wav"_s << none
        << quint16(0);
    // Refused, and why.
    const auto compressed = TWaveProblem::Compressed;
    // The last column is the tag expected in the header. Rows that are not compressed put 0 there,
    // and the test does not look at it for them.
    QTest::newRow("ffmpeg, MS ADPCM")
        << ffmpeg(u"-c:a adpcm_ms f.wav"_s) << compressed << quint16(0x0002);
    QTest::newRow("ffmpeg, IMA ADPCM")
        << ffmpeg(u"-c:a adpcm_ima_wav f.wav"_s) << compressed << quint16(0x0011);
    QTest::newRow("ffmpeg, A-law")
        << ffmpeg(u"-ar 8000 -c:a pcm_alaw f.wav"_s) << compressed << quint16(0x0006);
    QTest::newRow("ffmpeg, mu-law")
        << ffmpeg(u"-ar 8000 -c:a pcm_mulaw f.wav"_s) << compressed << quint16(0x0007);
    QTest::newRow("ffmpeg, MP3") << ffmpeg(u"-c:a libmp3lame f.wav"_s) << compressed
                                 << quint16(0x0055);
    QTest::newRow("ffmpeg, GSM") << ffmpeg(u"-ar 8000 -c:a libgsm_ms f.wav"_s) << compressed
                                 << quint16(0x0031);
    QTest::newRow("sox, GSM") << sox(u"-r 8000 -e gsm-full-rate"_s) << compressed
                              << quint16(0x0031);
    QTest::newRow("sox, u-law") << sox(u"-r 8000 -e u-law"_s) << compressed << quint16(0x0007);
    QTest::newRow("sox, 10 channels")
        << sox(u"-r 8000 -b 16 -c 10"_s) << TWaveProblem::TooManyChannels << quint16(0);
    QTest::newRow("sox, 500 Hz") << sox(u"-r 500 -b 16"_s) << TWaveProblem::RateOutOfRange
                                 << quint16(0);
    // Trimming to a length of nothing leaves a proper header with an empty data chunk.
    QTest::newRow("sox, no sound")
        << u"sox -V1 -n -r 8000 -b 16 f.wav trim 0 0"_s << TWaveProblem::NoData << quint16(0);
    QTest::newRow("ffmpeg, not a WAV: an MP3 file named .wav")
        << ffmpeg(u"-f mp3 f.wav"_s) << TWaveProblem::NotRiffWave << quint16(0);
}

void TestSound::madeByOtherPrograms()
{
    QFETCH(QString, command);
    QFETCH(TWaveProblem, problem);
    QFETCH(quint16, formatTag);

    QProcess maker;
    maker.setWorkingDirectory(FDir->path());
    maker.start(u"sh"_s, {u"-c"_s, command});
    QVERIFY(maker.waitForFinished(60000));
    // A maker that fails, for instance because a program or encoder is not installed, fails the
    // row and prints the shell's error output as the reason.
    QVERIFY2(maker.exitCode() == 0, maker.readAllStandardError().constData());
    const QString path = FDir->filePath(u"f.wav"_s);
    TWaveFormat format;
    QCOMPARE(CheckWaveFile(path, &format), problem);
    if (problem == TWaveProblem::Compressed) {
        // Encoders may write the extensible form, where the real tag stands in the sub-format, so
        // either place is accepted.
        QCOMPARE(format.FormatTag == 0xFFFE ? format.SubFormatTag : format.FormatTag, formatTag);
        QVERIFY(!CompressedFormatName(formatTag).isEmpty());
    }
    if (problem != TWaveProblem::None)
        return;

    // What the cue plays is what sox reads, to the last sample; sox rounds as it cuts samples
    // down to 16 bits, as the cue does, and a sample may differ by one in the last bit.
    auto file = std::make_unique<QFile>(path);
    QVERIFY(file->open(QIODevice::ReadOnly));
    TWaveProblem opened = TWaveProblem::Missing;
    const auto stream = TWaveSamples::Open(std::move(file), 0, opened);
    QVERIFY(stream);
    // The length is checked through the frame count, whatever the rate: 1.5 s at 44,100 Hz are
    // 66,150 frames. For files written to a pipe this also shows that the sizes left open were
    // dealt with.
    QCOMPARE(stream->Wave().Frames(), qint64(1.5 * stream->Wave().SampleRate));
    const QByteArray played = stream->readAll();
    QProcess reader;
    // The -D switch turns off dithering, which would add noise to the samples and spoil the
    // comparison.
    reader.start(u"sox"_s, {u"-V1"_s, u"-D"_s, path, u"-t"_s, u"raw"_s, u"-e"_s, u"signed"_s,
                            u"-b"_s, u"16"_s, u"-"_s});
    QVERIFY(reader.waitForFinished(60000));
    const QByteArray read = reader.readAllStandardOutput();
    // The sizes must agree before the loop, which uses the length of one array to index both.
    QCOMPARE(played.size(), read.size());
    // Keeps the largest difference between two samples, so the failure message tells how far apart
    // the readings are and not just that they differ.
    int worst = 0;
    for (qsizetype i = 0; i + 1 < read.size(); i += 2)
        worst = std::max(worst, std::abs(qFromLittleEndian<qint16>(played.constData() + i) -
                                         qFromLittleEndian<qint16>(read.constData() + i)));
    QVERIFY2(worst <= 1, qPrintable(u"off by %1"_s.arg(worst)));
}

void TestSound::chosenCue_data()
{
    QTest::addColumn<TBuiltInSound>("sound");
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QString>("file"); // a fixture in the test folder, or a literal path
    QTest::addColumn<TCueKind>("kind");
    QTest::addColumn<TWaveProblem>("problem");

    const auto builtIn = TCueKind::BuiltIn;
    const auto file = TCueKind::File;
    const auto warning = TCueKind::Warning;
    const auto none = TWaveProblem::None;
    // Each sound reads its own settings.
    for (const TBuiltInSound sound : AllBuiltInSounds) {
        const char* cue = sound == TBuiltInSound::Final  ? "final"
                          : sound == TBuiltInSound::Beep ? "beep"
                                                         : "warning";
        // Starts a row named after the sound and fills its first column. It returns a reference,
        // so the caller goes on adding the other columns to the same row.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", cue, name) << sound;
        };
        row("type 0, no path") << 0 << QString() << builtIn << none;
        // Type 0 must not even look at the path, so a file that is gone does no harm as long as
        // the built-in sound is chosen.
        row("type 0 ignores a missing file") << 0 << u"gone.wav"_s << builtIn << none;
        row("type 1, WAV file") << 1 << u"good.wav"_s << file << none;
        // Any type other than 0 in these rows, 2 and -1 included, is taken to mean the file, so an
        // odd value in the settings still plays what the user picked.
        row("type 2 plays the file too") << 2 << u"good.wav"_s << file << none;
        row("type -1 plays the file too") << -1 << u"good.wav"_s << file << none;
        row("type 1, empty path") << 1 << QString() << warning << TWaveProblem::Missing;
        row("type 1, file gone") << 1 << u"gone.wav"_s << warning << TWaveProblem::Missing;
        row("type 1, not a WAV") << 1 << u"notes.txt"_s << warning << TWaveProblem::NotRiffWave;
        row("type 1, compressed WAV") << 1 << u"mp3.wav"_s << warning << TWaveProblem::Compressed;
        row("type 1, a folder") << 1 << u"folder.wav"_s << warning << TWaveProblem::NotAFile;
        row("type 1, a named pipe, never opened")
            << 1 << u"pipe.wav"_s << warning << TWaveProblem::NotAFile;
        row("type 1, 24-bit WAV") << 1 << u"deep.wav"_s << file << none;
    }
}

void TestSound::chosenCue()
{
    QFETCH(TBuiltInSound, sound);
    QFETCH(qint32, type);
    QFETCH(QString, file);
    QFETCH(TCueKind, kind);
    QFETCH(TWaveProblem, problem);

    WriteFile(u"good.wav"_s, Riff(Chunk("fmt ", Fmt(1, 1, 8000, 8)) + Chunk("data", Samples8)));
    // The text begins with the four letters of a real header, so it can be refused only by what
    // comes after them.
    WriteFile(u"notes.txt"_s, "RIFF? non.\n");
    WriteFile(u"mp3.wav"_s, Riff(Chunk("fmt ", Fmt(0x55, 1, 8000, 0)) + Chunk("data", Samples8)));
    QVERIFY(QDir(FDir->path()).mkdir(u"folder.wav"_s));
    // A pipe without a writer would block an ordinary open for reading. The cue has to be chosen
    // from the kind of the path, without opening it.
    QCOMPARE(::mkfifo(QFile::encodeName(FDir->filePath(u"pipe.wav"_s)).constData(), 0600), 0);
    WriteFile(u"deep.wav"_s, ToneWave({1, 2, 96000, 24}, 440, 0.1));
    // An empty name stays an empty path. Joined to the folder it would test the folder instead.
    const QString path = file.isEmpty() ? QString() : FDir->filePath(file);

    const TSoundCue cue = ChooseSoundCue(type, path, sound);
    QCOMPARE(cue.Kind, kind);
    QCOMPARE(cue.Problem, problem);
    // A built-in cue names its sound, while the other two kinds carry the path. The warning keeps
    // it too, so that it can be said which file failed.
    if (kind == TCueKind::BuiltIn)
        QCOMPARE(cue.BuiltIn, sound);
    else
        QCOMPARE(cue.FilePath, path);
}

void TestSound::converted_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<int>("channels"); // sent to the sound output
    QTest::addColumn<QByteArray>("expected");

    // Builds the expected bytes, little-endian. The casts carry the sign over, so -32768 becomes
    // 0x8000.
    auto s16 = [](std::initializer_list<int> values) {
        QByteArray out;
        for (const int v : values)
            out += U16(quint16(qint16(v)));
        return out;
    };
    auto wave = [](const QByteArray& fmt, const QByteArray& samples) {
        return Riff(Chunk("fmt ", fmt) + Chunk("data", samples));
    };
    // Each byte becomes (v - 128) * 256: 0xff gives 127 * 256 = 32512, 0x00 gives -32768 and 0x40
    // gives -16384. Full scale upwards is therefore not quite reached.
    QTest::newRow("8-bit unsigned")
        << wave(Fmt(1, 1, 8000, 8), "\x80\xff\x00\x40"_ba) << 1 << s16({0, 32512, -32768, -16384});
    QTest::newRow("16-bit stereo, as it is")
        << wave(Fmt(1, 2, 44100, 16), s16({1000, -1000, 32767, -32768})) << 2
        << s16({1000, -1000, 32767, -32768});
    // The first sample is 0x123456 stored low byte first, so it becomes 0x1234. The other two are
    // the ends of the 24-bit range and must land on the ends of the 16-bit one.
    QTest::newRow("24-bit: its top 16 bits")
        << wave(Fmt(1, 1, 48000, 24), QByteArray::fromHex("563412ffff7f000080")) << 1
        << s16({0x1234, 32767, -32768});
    QTest::newRow("32-bit") << wave(Fmt(1, 1, 96000, 32),
                                    QByteArray::fromHex("ffffff7f0000008000000100"))
                            << 1 << s16({32767, -32768, 1});
    // The four samples are 0.5, -1, 2 and NaN. The third lies beyond full scale and is held at
    // 32767 instead of wrapping round, and the last becomes 0.
    QTest::newRow("float, clipped, NaN silent")
        << wave(Fmt(3, 1, 44100, 32), QByteArray::fromHex("0000003f000080bf000000400000c07f")) << 1
        << s16({16384, -32768, 32767, 0});
    QTest::newRow("double stereo")
        << wave(Fmt(3, 2, 192000, 64), QByteArray::fromHex("000000000000d03f000000000000d0bf")) << 2
        << s16({8192, -8192});
    // The sample is 0x12345600, with its 24 bits at the top of the 32. Taken from the bottom
    // instead, it would be far too loud or wrong.
    QTest::newRow("24 bits in 32, extensible")
        << wave(Fmt(0xFFFE, 1, 48000, 32) + U16(22) + U16(24) + U32(4) + U16(1) +
                    QByteArray::fromHex("000000001000800000aa00389b71"),
                QByteArray::fromHex("00563412"))
        << 1 << s16({0x1234});
    // More channels: their stereo downmix, the centre and the surrounds at -3 dB on their
    // sides, the low-frequency channel left out.
    QTest::newRow("3.0: left, right, centre")
        << wave(Fmt(1, 3, 8000, 16), s16({1000, 2000, 10000, 0, 0, -10000})) << 2
        << s16({8071, 9071, -7071, -7071});
    // -3 dB is a factor of about 0.7071, so 16384 becomes 11585 on both sides.
    QTest::newRow("5.1, a voice in the centre at -3 dB on each side")
        << wave(Fmt(1, 6, 48000, 16), s16({0, 0, 16384, 0, 0, 0})) << 2 << s16({11585, 11585});
    // The fourth channel holds 30000 and leaves no trace in the result. The surrounds become 7071
    // and -7071, each on its own side only.
    QTest::newRow("5.1, the low-frequency channel left out, surrounds at -3 dB")
        << wave(Fmt(1, 6, 48000, 16), s16({0, 0, 0, 30000, 10000, -10000})) << 2
        << s16({7071, -7071});
    // The last two of the eight channels are the side ones: 10000 gives 7071 on the left and 20000
    // gives 14142 on the right.
    QTest::newRow("7.1, side channels at -3 dB")
        << wave(Fmt(1, 8, 48000, 16), s16({0, 0, 0, 0, 0, 0, 10000, 20000})) << 2
        << s16({7071, 14142});
    // The mask names left, centre and low frequency, with no right channel. The left is 10000 +
    // 7071 = 17071, the right gets only the centre's 7071, and the 30000 is dropped. Going by the
    // order alone, the second channel would be taken for the right one.
    QTest::newRow("extensible, the header's places: front centre and low frequency")
        << wave(Fmt(0xFFFE, 3, 48000, 16) + U16(22) + U16(16) + U32(0x1 | 0x4 | 0x8) + U16(1) +
                    QByteArray::fromHex("000000001000800000aa00389b71"),
                s16({10000, 10000, 30000}))
        << 2 << s16({17071, 7071});
    // In the first frame a side adds up to 16384 * (1 + 0.7071 + 0.7071), about 39554, which is
    // over full scale and is eased down to 32754. The second frame is softer and stays a plain
    // sum: 8192 * 1.7071 = 13985 on the left and 5793 on the right.
    QTest::newRow("5.1, loud on every channel: rounded off under full scale, not clipped")
        << wave(Fmt(1, 6, 48000, 16),
                s16({16384, 16384, 16384, 0, 16384, 16384, 8192, 0, 8192, 0, 0, 0}))
        << 2 << s16({32754, 32754, 13985, 5793});
    QTest::newRow("odd 8-bit data without pad byte")
        << Riff(Chunk("fmt ", Fmt(1, 1, 1000, 8)) + Chunk("data", "\x80\x81\x7f"_ba, false)) << 1
        << s16({0, 256, -256});
}

void TestSound::converted()
{
    QFETCH(QByteArray, wav);
    QFETCH(int, channels);
    QFETCH(QByteArray, expected);

    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(wav);
    buffer->open(QIODevice::ReadOnly);
    // Starts out as a failure, so the comparison below shows that Open really reported success.
    TWaveProblem problem = TWaveProblem::Missing;
    // The second argument is the silence to add after the samples, in milliseconds.
    const auto stream = TWaveSamples::Open(std::move(buffer), 10, problem);
    QCOMPARE(problem, TWaveProblem::None);
    QVERIFY(stream);
    QCOMPARE(stream->Format().sampleFormat(), QAudioFormat::Int16);
    QCOMPARE(stream->Format().channelCount(), channels);
    QCOMPARE(quint32(stream->Format().sampleRate()), stream->Wave().SampleRate);

    // 10 ms of silence follow the samples; read in pieces of 7 bytes, the stream still gives
    // whole frames only.
    const qint64 silence = qint64(stream->Wave().SampleRate) / 100 * channels * 2;
    QCOMPARE(stream->size(), expected.size() + silence);
    QByteArray heard;
    // Seven bytes fit neither kind of frame, so a read should give at most 6 bytes in mono and 4
    // in stereo. An empty piece marks the end, which ends the loop.
    for (QByteArray piece; !(piece = stream->read(7)).isEmpty();) {
        QCOMPARE(piece.size() % (2 * channels), 0);
        heard += piece;
    }
    QVERIFY(stream->atEnd());
    // The sound and the silence are compared apart, so a failure shows which of the two is wrong.
    QCOMPARE(heard.left(expected.size()).toHex(' '), expected.toHex(' '));
    QCOMPARE(heard.mid(expected.size()), QByteArray(silence, '\0'));
}

void TestSound::streamOfAFileThatShrinks()
{
    // A teacher saves over the file while it plays: the stream ends early, and cleanly.
    const QString path =
        WriteFile(u"change.wav"_s, ToneWave({1, 1, 8000, 16}, 440, 1.0, 0.5)); // 16,000 bytes
    auto file = std::make_unique<QFile>(path);
    // Unbuffered, so that QFile does not read ahead. Otherwise bytes from before the cut could
    // still come out of its buffer and hide the shrinking.
    QVERIFY(file->open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    TWaveProblem problem = TWaveProblem::Missing;
    const auto stream = TWaveSamples::Open(std::move(file), 0, problem);
    QVERIFY(stream);
    QCOMPARE(stream->read(4000).size(), 4000);
    // Cuts the file to 6,001 bytes of samples, of which 4,000 have been read. Of the 2,001 left,
    // the last is half a sample and must not be played, so 2,000 come out below.
    QVERIFY(QFile::resize(path, 44 + 6001));
    QCOMPARE(stream->readAll().size(), 2000);
    QVERIFY(stream->atEnd());
    // A further read at the end gives nothing and does no harm, as an audio output may ask again
    // after the last samples.
    QCOMPARE(stream->read(100).size(), 0);
}

void TestSound::warningInPlaceOfUnplayableFile_data()
{
    QTest::addColumn<TBuiltInSound>("sound");
    QTest::newRow("final sound") << TBuiltInSound::Final;
    QTest::newRow("beep") << TBuiltInSound::Beep;
    QTest::newRow("warning time's chime") << TBuiltInSound::Warning;
}

void TestSound::warningInPlaceOfUnplayableFile()
{
    QFETCH(TBuiltInSound, sound);
    const QString gone = FDir->filePath(u"gone.wav"_s);
    // Connected before the cue is played, so the signal cannot come too early to be counted.
    QSignalSpy warned(&SoundThread(), &TSoundThread::WarningPlayed);
    PlayCue(sound, 1, gone);
    // The cue is not played within the call, so the test keeps the event loop going until the
    // signal has come or the time is up.
    QTRY_COMPARE(warned.count(), 1);
    QCOMPARE(warned.at(0).at(0).value<TSoundCue>().Problem, TWaveProblem::Missing);
    QCOMPARE(warned.at(0).at(0).value<TSoundCue>().FilePath, gone);
}

void TestSound::hostileFileGivesTheWarning_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<TWaveProblem>("problem");

    const QByteArray samples(200, '\0');
    // 8,000 bytes are 4,000 samples, which at 2 Hz would last 2,000 s.
    QTest::newRow("16-bit at 2 Hz")
        << Riff(Chunk("fmt ", Fmt(1, 1, 2, 16)) + Chunk("data", QByteArray(8000, '\0')))
        << TWaveProblem::RateOutOfRange;
    const QByteArray fast = Riff(Chunk("fmt ", Fmt(1, 1, 0xFFFFFFFF, 8)) + Chunk("data", samples));
    // Makes sure that the row's name is true: 12 bytes of RIFF and WAVE, 24 of fmt, 8 of the data
    // header and 200 of samples.
    QCOMPARE(fast.size(), 244);
    QTest::newRow("244 bytes at 4,294,967,295 Hz") << fast << TWaveProblem::RateOutOfRange;
    QTest::newRow("32,767 channels")
        << Riff(Chunk("fmt ", Fmt(1, 32767, 44100, 16)) + Chunk("data", samples))
        << TWaveProblem::TooManyChannels;
    // The data chunk is added outside Riff, so the RIFF size does not count it. Its size of
    // 0x80000000 would be negative in a signed 32-bit number, and only 200 bytes follow.
    QTest::newRow("2 GiB of samples promised at 4,294,967,295 Hz")
        << Riff(Chunk("fmt ", Fmt(1, 1, 0xFFFFFFFF, 8))) + "data" + U32(0x80000000) + samples
        << TWaveProblem::RateOutOfRange;
    QTest::newRow("2 GiB of 9 channels promised")
        << Riff(Chunk("fmt ", Fmt(1, 9, 8000, 8))) + "data" + U32(0x80000000) + samples
        << TWaveProblem::TooManyChannels;
}

void TestSound::hostileFileGivesTheWarning()
{
    QFETCH(QByteArray, wav);
    QFETCH(TWaveProblem, problem);

    const QString path = WriteFile(u"hostile.wav"_s, wav);
    QCOMPARE(CheckWaveFile(path), problem);
    // Refused before any sound is made: the warning and no audio output, in a run as on "Jouer".
    TCuePlayer player;
    QSignalSpy warned(&player, &TCuePlayer::WarningPlayed);
    player.PlaySetting(1, path, TBuiltInSound::Beep);
    // The count is right as soon as the call returns, with no event loop run in between, so this
    // player gives its warning within the call itself.
    QCOMPARE(warned.count(), 1);
    QCOMPARE(warned.at(0).at(0).value<TSoundCue>().Problem, problem);
    QVERIFY2(player.findChildren<QAudioSink*>().isEmpty(), "an audio output was made");
    // Even when the file turns hostile after it was chosen.
    const QString good = WriteFile(u"good.wav"_s, ToneWave({1, 1, 8000, 16}, 440, 0.1));
    const TSoundCue cue = ChooseSoundCue(1, good, TBuiltInSound::Beep);
    QCOMPARE(cue.Kind, TCueKind::File);
    // Written over after the cue was chosen, so the cue still says that the file plays. The player
    // has to look at the file again and not rely on that answer.
    WriteFile(u"good.wav"_s, wav);
    player.Play(cue);
    QCOMPARE(warned.count(), 2);
    QCOMPARE(warned.at(1).at(0).value<TSoundCue>().Problem, problem);
    QVERIFY2(player.findChildren<QAudioSink*>().isEmpty(), "an audio output was made");
}

void TestSound::fileGoneAfterTheCheck_data()
{
    QTest::addColumn<QString>("now"); // what stands at the path when the player reads it
    QTest::addColumn<TWaveProblem>("problem");

    // The word is matched by neither branch in the test, so nothing takes the place of the removed
    // file.
    QTest::newRow("gone") << u"nothing"_s << TWaveProblem::Missing;
    QTest::newRow("a folder now") << u"folder"_s << TWaveProblem::NotAFile;
    // Opened the ordinary way, it would hold the sound thread up for good.
    QTest::newRow("a named pipe now") << u"pipe"_s << TWaveProblem::NotAFile;
}

void TestSound::fileGoneAfterTheCheck()
{
    QFETCH(QString, now);
    QFETCH(TWaveProblem, problem);

    // The file passes the check and is something else when the player reads it: the warning,
    // at once.
    const QString path = WriteFile(
        u"brief.wav"_s, Riff(Chunk("fmt ", Fmt(1, 1, 8000, 8)) + Chunk("data", Samples8)));
    // The cue is chosen while the good file is still there, and that has to succeed, or the swap
    // below would test nothing.
    const TSoundCue cue = ChooseSoundCue(1, path, TBuiltInSound::Beep);
    QCOMPARE(cue.Kind, TCueKind::File);
    // The file has to go first, as neither a folder nor a pipe can be made at a path that is
    // taken.
    QVERIFY(QFile::remove(path));
    if (now == u"folder")
        QVERIFY(QDir().mkdir(path));
    else if (now == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    TCuePlayer player;
    QSignalSpy warned(&player, &TCuePlayer::WarningPlayed);
    player.Play(cue);
    // The warning is expected as soon as Play returns. Had the player opened the pipe and waited
    // for a writer, the test would not get this far.
    QCOMPARE(warned.count(), 1);
    QCOMPARE(warned.at(0).at(0).value<TSoundCue>().FilePath, path);
    QCOMPARE(warned.at(0).at(0).value<TSoundCue>().Problem, problem);
    QVERIFY2(player.findChildren<QAudioSink*>().isEmpty(), "an audio output was made");
}

void TestSound::onlyOnTheInterfaceThread()
{
    bool thrown = false;
    // The exception is caught inside the thread, since one that leaves a std::thread's function
    // ends the program. The flag needs no lock because it is read only after the join.
    std::thread worker([&] {
        try {
            // Type 0 with no path is a proper call for the built-in beep, so the calling thread is
            // the only reason left to refuse it.
            PlayBeepSound(0, QString());
        } catch (const EVarduleError& e) {
            // The start of the message tells where the error was raised. An error from elsewhere
            // leaves the flag down and fails the test.
            thrown = e.Message().startsWith(u"uSoundThread."_s);
        }
    });
    worker.join();
    QVERIFY(thrown);
}

// The sound thread reads the environment as it opens (the desktop's event sounds, the sound
// server): a change of the environment on the interface thread meanwhile crashed in getenv under
// load. Waited for, the opening is over before the change: the environment grown a thousand names
// at a time, which moves it in memory, for a fresh sound thread each time.
void TestSound::environmentChangedOnceOpen()
{
    QList<QByteArray> names;
    for (int round = 0; round < 10; ++round) {
        // Made inside the loop, so it is gone at the end of the round and the next one opens
        // afresh, with a thousand more names in the environment.
        TSoundThread thread;
        thread.WaitUntilOpen();
        for (int i = 0; i < 1000; ++i) {
            // The number makes each name unique over the rounds: round 3 and i 7 give 3007. A
            // repeated name would replace its value and leave the environment no larger.
            names << "VARDULE_TEST_" + QByteArray::number(round * 1000 + i);
            QVERIFY(qputenv(names.constLast().constData(), "1"));
        }
    }
    // Takes the ten thousand names out again, so that later code in this process does not carry
    // them along.
    for (const QByteArray& name : std::as_const(names))
        qunsetenv(name.constData());
}

// Supplies the main function, which runs the private slots. The moc file is included after it
// because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestSound)
#include "tst_uSound.moc"

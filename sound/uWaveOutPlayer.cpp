#include "uWaveOutPlayer.h"

#include <QAudioFormat>
#include <windows.h>
// After windows.h, which it builds on.
#include <mmreg.h>

namespace {

// The sample types of WAVE_FORMAT_EXTENSIBLE, spelt out so that no GUID library is needed.
constexpr GUID PcmSubtype{
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID FloatSubtype{
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The speakers of the usual layouts; beyond stereo, the channels in the system's order.
DWORD ChannelMask(int channels)
{
    constexpr DWORD MonoMask = SPEAKER_FRONT_CENTER;
    constexpr DWORD StereoMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    if (channels == 1)
        return MonoMask;
    if (channels == 2)
        return StereoMask;
    return (DWORD(1) << channels) - 1;
}

} // namespace

struct TWaveOutPlayer::TDevice
{
    HWAVEOUT Handle = nullptr;
    WAVEHDR Header{};
    QByteArray Samples; // what the device reads while it plays

    ~TDevice()
    {
        if (Handle == nullptr)
            return;
        // Stops the sound and gives the buffer back before it is freed.
        ::waveOutReset(Handle);
        ::waveOutUnprepareHeader(Handle, &Header, sizeof Header);
        ::waveOutClose(Handle);
    }
};

TWaveOutPlayer::TWaveOutPlayer() = default;

TWaveOutPlayer::~TWaveOutPlayer() = default;

bool TWaveOutPlayer::Play(QByteArray samples, const QAudioFormat& format)
{
    Stop();
    if (samples.isEmpty() || !format.isValid())
        return false;
    WAVEFORMATEXTENSIBLE wave{};
    wave.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    wave.Format.nChannels = WORD(format.channelCount());
    wave.Format.nSamplesPerSec = DWORD(format.sampleRate());
    wave.Format.wBitsPerSample = WORD(format.bytesPerSample() * 8);
    wave.Format.nBlockAlign = WORD(format.bytesPerFrame());
    wave.Format.nAvgBytesPerSec = wave.Format.nSamplesPerSec * wave.Format.nBlockAlign;
    wave.Format.cbSize = sizeof wave - sizeof wave.Format;
    wave.Samples.wValidBitsPerSample = wave.Format.wBitsPerSample;
    wave.dwChannelMask = ChannelMask(format.channelCount());
    wave.SubFormat = format.sampleFormat() == QAudioFormat::Float ? FloatSubtype : PcmSubtype;

    auto device = std::make_unique<TDevice>();
    if (::waveOutOpen(&device->Handle, WAVE_MAPPER, &wave.Format, 0, 0, CALLBACK_NULL) !=
        MMSYSERR_NOERROR) {
        device->Handle = nullptr;
        return false;
    }
    device->Samples = std::move(samples);
    device->Header.lpData = device->Samples.data();
    device->Header.dwBufferLength = DWORD(device->Samples.size());
    if (::waveOutPrepareHeader(device->Handle, &device->Header, sizeof device->Header) !=
            MMSYSERR_NOERROR ||
        ::waveOutWrite(device->Handle, &device->Header, sizeof device->Header) != MMSYSERR_NOERROR)
        return false; // the device is closed as `device` goes
    FDevice = std::move(device);
    return true;
}

void TWaveOutPlayer::Stop()
{
    FDevice.reset();
}

bool TWaveOutPlayer::Playing() const
{
    return FDevice && (FDevice->Header.dwFlags & WHDR_DONE) == 0;
}

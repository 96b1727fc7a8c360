#pragma once

#include <QString>

// The host system's version as the system reports it.
struct TOSVersion
{
    quint32 MajorVersion = 0;
    quint32 MinorVersion = 0;
    quint32 BuildNumber = 0;
    quint32 PlatformId = 0;
    QString ServicePack;

    // The running system: on Windows its NT version; elsewhere the kernel's version numbers, a
    // family that is none of the Windows ones and the distribution's name as service-pack text.
    static TOSVersion Current();
};

// Platform families, numbered as Windows reports them; any other number is none of the three.
inline constexpr quint32 PlatformIdWin31 = 0;
inline constexpr quint32 PlatformIdWin95 = 1;
inline constexpr quint32 PlatformIdNT = 2;
// The family of a system that is neither Windows 3.1, Windows 95 nor Windows NT.
inline constexpr quint32 PlatformIdOther = 3;

// Description of the host system shown in the about box.
class TInfoOS
{
public:
    explicit TInfoOS(const TOSVersion& version = TOSVersion::Current());

    quint32 MinorVersion = 0;
    quint32 MajorVersion = 0;
    quint32 BuildNumber = 0;
    quint32 PlatformId = 0;
    QString ServicePack;

    QString MajorText() const;
    QString MinorText() const; // two digits at least: 0 gives "00"
    QString PlatformName() const;
};

/*
 * Takes the running system's version into a plain TOSVersion and turns such a record into display
 * texts. TInfoOS copies the record it is given, so it can equally describe a system other than the
 * current one.
 */
#include "uInfoOS.h"

#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QSysInfo>

using namespace Qt::StringLiterals;

TOSVersion TOSVersion::Current()
{
    TOSVersion v;
#ifdef Q_OS_WIN
    const auto os = QOperatingSystemVersion::current();
    // Qt reports an unknown part as -1, which would become 4294967295 as an unsigned number; qMax
    // turns it into 0.
    v.MajorVersion = quint32(qMax(0, os.majorVersion()));
    v.MinorVersion = quint32(qMax(0, os.minorVersion()));
    v.BuildNumber = quint32(qMax(0, os.microVersion()));
    v.PlatformId = PlatformIdNT;
#else
    // Only the first number is required. "6.8.0-45" gives 6, 8 and 0, and a missing part is
    // captured empty and converts to 0.
    static const QRegularExpression numbers(u"^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"_s);
    const auto match = numbers.match(QSysInfo::kernelVersion());
    if (match.hasMatch()) {
        v.MajorVersion = match.captured(1).toUInt();
        v.MinorVersion = match.captured(2).toUInt();
        v.BuildNumber = match.captured(3).toUInt();
    }
    v.PlatformId = PlatformIdOther;
    v.ServicePack = QSysInfo::prettyProductName();
#endif
    return v;
}

TInfoOS::TInfoOS(const TOSVersion& version)
    : MinorVersion(version.MinorVersion), MajorVersion(version.MajorVersion),
      BuildNumber(version.BuildNumber), PlatformId(version.PlatformId),
      ServicePack(version.ServicePack)
{}

QString TInfoOS::MajorText() const
{
    return QString::number(MajorVersion);
}

QString TInfoOS::MinorText() const
{
    // Pads to two digits: 1 becomes "01" and 10 stays "10".
    return u"%1"_s.arg(MinorVersion, 2, 10, QLatin1Char('0'));
}

QString TInfoOS::PlatformName() const
{
    switch (PlatformId) {
    case PlatformIdWin31:
        return u"Windows 3.1"_s;
    case PlatformIdWin95:
        return u"Windows 95"_s;
    case PlatformIdNT:
        return u"Windows NT"_s;
    // PlatformIdOther, set by Current outside Windows, ends here.
    default:
        return u"Indéterminé"_s;
    }
}

/*
 * Lists the computer's network addresses and picks the one that devices in the same room are
 * likeliest to reach. NetworkAddresses flattens the interfaces into one record per address;
 * ClassroomAddress ranks each record and keeps the lowest rank. The choice uses only the list it
 * is given, so it can be run on a list made by hand.
 */
#include "uClassroomAddress.h"

#include <algorithm>

namespace {

bool IsPrivate(const QHostAddress& address)
{
    return address.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8) ||
           address.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12) ||
           address.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16);
}

// The bridges and links that containers and virtual machines make: Linux calls most of them
// Ethernet, so they are known by their names.
bool IsVirtualLink(const QString& name)
{
    // Matched at the start of the name: "tun0" is caught, while "br0" is not, because "br-"
    // includes the hyphen.
    static const QStringList prefixes{
        QStringLiteral("docker"), QStringLiteral("br-"),       QStringLiteral("virbr"),
        QStringLiteral("veth"),   QStringLiteral("vmnet"),     QStringLiteral("vboxnet"),
        QStringLiteral("lxcbr"),  QStringLiteral("lxdbr"),     QStringLiteral("podman"),
        QStringLiteral("cni"),    QStringLiteral("tun"),       QStringLiteral("tap"),
        QStringLiteral("wg"),     QStringLiteral("tailscale"), QStringLiteral("zt")};
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&name](const QString& prefix) { return name.startsWith(prefix); });
}

// Lower is better; -1 for an address phones cannot use.
int Rank(const TNetworkAddress& a)
{
    if (!a.Up || a.Loopback || a.PointToPoint || IsVirtualLink(a.Interface) ||
        a.Address.protocol() != QAbstractSocket::IPv4Protocol || a.Address.isLoopback() ||
        a.Address.isLinkLocal() || a.Address.isNull() || a.Type == QNetworkInterface::Virtual)
        return -1;
    const bool physical =
        a.Type == QNetworkInterface::Ethernet || a.Type == QNetworkInterface::Wifi;
    // The kind of link weighs more than the range: a wired public address ranks 0 + 1 = 1 and
    // beats a private one on another kind of link, 2 + 0 = 2.
    return (physical ? 0 : 2) + (IsPrivate(a.Address) ? 0 : 1);
}

} // namespace

QList<TNetworkAddress> NetworkAddresses()
{
    QList<TNetworkAddress> addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            // Up needs both flags, so an interface that is enabled but not running is ranked out.
            addresses.append(TNetworkAddress{entry.ip(), interface.name(), interface.type(),
                                             flags.testFlag(QNetworkInterface::IsUp) &&
                                                 flags.testFlag(QNetworkInterface::IsRunning),
                                             flags.testFlag(QNetworkInterface::IsLoopBack),
                                             flags.testFlag(QNetworkInterface::IsPointToPoint)});
        }
    }
    return addresses;
}

QHostAddress ClassroomAddress(const QList<TNetworkAddress>& addresses)
{
    // Points into the caller's list, which outlives the loop; the address is copied out on return.
    const TNetworkAddress* best = nullptr;
    int bestRank = -1;
    for (const TNetworkAddress& address : addresses) {
        const int rank = Rank(address);
        // The first of equals: the order the system lists its interfaces in.
        if (rank >= 0 && (best == nullptr || rank < bestRank)) {
            best = &address;
            bestRank = rank;
        }
    }
    return best != nullptr ? best->Address : QHostAddress();
}

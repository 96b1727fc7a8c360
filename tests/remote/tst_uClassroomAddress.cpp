/*
 * Checks which address ClassroomAddress picks for phones to reach, from lists made up by hand, so
 * the machine's real network plays no part. The data function gives a list and the expected
 * address per row; the test function runs once per row and compares the two as text.
 */
#include "uClassroomAddress.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using T = QNetworkInterface::InterfaceType;

// The three flags go in by position, so the compiler would not notice two of them swapped.
TNetworkAddress Up(const QString& address, const QString& interface, T type = T::Ethernet)
{
    return TNetworkAddress{QHostAddress(address), interface, type, true, false, false};
}

TNetworkAddress Loopback()
{
    return TNetworkAddress{QHostAddress::LocalHost, u"lo"_s, T::Loopback, true, true, false};
}

} // namespace

class TestClassroomAddress : public QObject
{
    Q_OBJECT

private slots:
    void choosesWherePhonesAre_data();
    void choosesWherePhonesAre();
};

void TestClassroomAddress::choosesWherePhonesAre_data()
{
    QTest::addColumn<QList<TNetworkAddress>>("addresses");
    QTest::addColumn<QString>("chosen"); // empty: none

    // A private Ethernet address, a good choice but for its Up flag. Its row lists it first, so
    // taking the first private address would fail there.
    TNetworkAddress down = Up(u"192.168.1.20"_s, u"eth1"_s);
    down.Up = false;
    TNetworkAddress vpn = Up(u"10.8.0.2"_s, u"corp"_s, T::Unknown);
    vpn.PointToPoint = true;

    QTest::newRow("a laptop on the school's wireless")
        << QList{Loopback(), Up(u"fe80::1"_s, u"wlp2s0"_s, T::Wifi),
                 Up(u"192.168.10.42"_s, u"wlp2s0"_s, T::Wifi)}
        << u"192.168.10.42"_s;
    // The bridge's address is private and its type is that of the real card, so neither range nor
    // type tells the two apart: what differs is the interface name and the order.
    QTest::newRow("docker's bridge listed first")
        << QList{Loopback(), Up(u"172.17.0.1"_s, u"docker0"_s), Up(u"10.1.2.3"_s, u"enp3s0"_s)}
        << u"10.1.2.3"_s;
    QTest::newRow("a virtual machine's bridge and a VPN")
        << QList{Up(u"192.168.122.1"_s, u"virbr0"_s), vpn, Up(u"172.20.5.9"_s, u"wlan0"_s, T::Wifi)}
        << u"172.20.5.9"_s;
    QTest::newRow("a cable unplugged")
        << QList{down, Up(u"192.168.1.21"_s, u"wlan0"_s, T::Wifi)} << u"192.168.1.21"_s;
    QTest::newRow("a private address before a public one")
        << QList{Up(u"193.50.1.2"_s, u"eth0"_s), Up(u"192.168.0.7"_s, u"eth1"_s)}
        << u"192.168.0.7"_s;
    QTest::newRow("only a public one")
        << QList{Loopback(), Up(u"193.50.1.2"_s, u"eth0"_s)} << u"193.50.1.2"_s;
    QTest::newRow("link-local only") << QList{Up(u"169.254.3.4"_s, u"eth0"_s)} << QString();
    QTest::newRow("on no network") << QList{Loopback()} << QString();
    QTest::newRow("nothing at all") << QList<TNetworkAddress>{} << QString();
}

void TestClassroomAddress::choosesWherePhonesAre()
{
    QFETCH(QList<TNetworkAddress>, addresses);
    QFETCH(QString, chosen);
    const QHostAddress address = ClassroomAddress(addresses);
    // A null result becomes the empty string that the rows use for "none".
    QCOMPARE(address.isNull() ? QString() : address.toString(), chosen);
}

QTEST_GUILESS_MAIN(TestClassroomAddress)
#include "tst_uClassroomAddress.moc"

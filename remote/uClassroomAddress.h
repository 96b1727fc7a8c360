#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QString>

// One address of one of the computer's network interfaces, as the remote looks at it.
struct TNetworkAddress
{
    QHostAddress Address;
    QString Interface;
    QNetworkInterface::InterfaceType Type = QNetworkInterface::Unknown;
    bool Up = false; // up and running
    bool Loopback = false;
    bool PointToPoint = false; // a VPN's tunnel, say
};

// Every address of the computer's interfaces.
QList<TNetworkAddress> NetworkAddresses();

// The address the phones in the room reach this computer at: an IPv4 address of an interface
// that is up, neither the loopback, a tunnel nor a virtual bridge (containers, virtual machines),
// nor link-local; wired or wireless first, then a private address first. None when there is
// none: the computer is on no network a phone can share.
QHostAddress ClassroomAddress(const QList<TNetworkAddress>& addresses);

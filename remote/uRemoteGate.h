#pragma once

#include <QHash>
#include <QHostAddress>
#include <QtGlobal>

// How much the remote lets each address and all of them together do.
struct TRemoteLimits
{
    int Connections = 400; // open at once, all addresses together
    int ConnectionsPerAddress =
        24;                     // open at once from one address (its page, live channel, commands)
    int RequestsPerSecond = 10; // an address's steady pace of requests
    int RequestBurst = 40;      // what it may send at once before the pace holds it
    int FreeRefusals = 3;       // refused requests answered at once before each is slowed
    int FirstDelayMs = 250;     // the first slowed refusal's delay, doubled at each one after
    int MaxDelayMs = 8000;      // the longest delay of a refusal's answer
    int RememberedAddresses = 4096; // addresses kept track of; the longest idle is forgotten first
    int RequestTimeoutMs = 5000;    // how long a request may take to arrive whole
};

// What the remote lets each address do: its open connections, the pace of its requests (a token
// bucket), and its refused requests, whose answers it slows down more and more. Pure
// bookkeeping over a clock given in milliseconds, so that it is tested without a network.
class TRemoteGate
{
public:
    explicit TRemoteGate(const TRemoteLimits& limits = {});

    // Whether a new connection from `peer` may stay open; if it may, it counts until Closed.
    bool Open(const QHostAddress& peer, qint64 nowMs);
    void Closed(const QHostAddress& peer);
    // Whether a request from `peer` is within its pace; a request over it is refused.
    bool Request(const QHostAddress& peer, qint64 nowMs);
    struct TRefusal
    {
        int DelayMs; // how long to wait before answering it: 0 for the first few
        int Count;   // the address's refusals since its last accepted request

        bool operator==(const TRefusal&) const = default;
    };
    // A request from `peer` was refused for a wrong or missing token.
    TRefusal Refused(const QHostAddress& peer, qint64 nowMs);
    // The token was right: that address's refusals are forgiven.
    void Accepted(const QHostAddress& peer);

    int OpenConnections() const { return FOpen; }
    int OpenConnections(const QHostAddress& peer) const;
    qsizetype RememberedAddresses() const { return FPeers.size(); }

private:
    struct TPeer
    {
        int Open = 0;
        double Tokens = 0; // requests it may still send at once
        qint64 LastMs = 0; // when the bucket was last filled, and when it was last seen
        int Refusals = 0;
    };

    TPeer& PeerOf(const QHostAddress& peer, qint64 nowMs);
    void ForgetIdlest();

    TRemoteLimits FLimits;
    QHash<QHostAddress, TPeer> FPeers;
    int FOpen = 0;
};

/*
 * Decides from counters alone whether an address may connect or send a request, and how long a
 * refusal must wait, with no timer or socket of its own. Open, Request and Refused go through
 * PeerOf, which creates the address's record and refills its tokens; Closed and Accepted only
 * touch a record that exists. FOpen is the sum of the records' Open counts, so each true from Open
 * needs exactly one Closed.
 */
#include "uRemoteGate.h"

#include <algorithm>

TRemoteGate::TRemoteGate(const TRemoteLimits& limits) : FLimits(limits) {}

TRemoteGate::TPeer& TRemoteGate::PeerOf(const QHostAddress& peer, qint64 nowMs)
{
    auto found = FPeers.find(peer);
    if (found == FPeers.end()) {
        if (FPeers.size() >= FLimits.RememberedAddresses)
            ForgetIdlest();
        found = FPeers.insert(peer, TPeer{0, double(FLimits.RequestBurst), nowMs, 0});
    }
    TPeer& p = *found;
    // The bucket fills at the steady pace, up to the burst.
    const qint64 elapsed = std::max<qint64>(0, nowMs - p.LastMs);
    // At 10 a second, 250 ms adds 2.5 tokens; an empty bucket of 40 is full after 4 s.
    p.Tokens = std::min<double>(FLimits.RequestBurst,
                                p.Tokens + double(elapsed) * FLimits.RequestsPerSecond / 1000.0);
    p.LastMs = std::max(p.LastMs, nowMs);
    return p;
}

void TRemoteGate::ForgetIdlest()
{
    // Only addresses with nothing open may go: the counts of open connections must stay right.
    auto idlest = FPeers.end();
    for (auto it = FPeers.begin(); it != FPeers.end(); ++it) {
        if (it->Open == 0 && (idlest == FPeers.end() || it->LastMs < idlest->LastMs))
            idlest = it;
    }
    if (idlest != FPeers.end())
        FPeers.erase(idlest);
}

bool TRemoteGate::Open(const QHostAddress& peer, qint64 nowMs)
{
    // Checked before PeerOf, so that a full gate adds no record.
    if (FOpen >= FLimits.Connections)
        return false;
    TPeer& p = PeerOf(peer, nowMs);
    if (p.Open >= FLimits.ConnectionsPerAddress)
        return false;
    ++p.Open;
    ++FOpen;
    return true;
}

void TRemoteGate::Closed(const QHostAddress& peer)
{
    const auto found = FPeers.find(peer);
    // A stray call changes nothing, so neither count goes below zero.
    if (found == FPeers.end() || found->Open == 0)
        return;
    --found->Open;
    --FOpen;
}

bool TRemoteGate::Request(const QHostAddress& peer, qint64 nowMs)
{
    TPeer& p = PeerOf(peer, nowMs);
    if (p.Tokens < 1.0)
        return false;
    p.Tokens -= 1.0;
    return true;
}

TRemoteGate::TRefusal TRemoteGate::Refused(const QHostAddress& peer, qint64 nowMs)
{
    TPeer& p = PeerOf(peer, nowMs);
    p.Refusals = std::min(p.Refusals + 1, 1 << 30);
    // With 3 free refusals, the fourth gives slowed = 1 and waits 250 ms; the ninth gives 250 << 5
    // = 8000 ms, the longest.
    const int slowed = p.Refusals - FLimits.FreeRefusals;
    if (slowed <= 0)
        return {0, p.Refusals};
    // 250 ms, 500 ms, 1 s... up to the longest delay; the shift is bounded so it cannot overflow.
    const qint64 delay = qint64(FLimits.FirstDelayMs) << std::min(slowed - 1, 20);
    return {int(std::min<qint64>(delay, FLimits.MaxDelayMs)), p.Refusals};
}

void TRemoteGate::Accepted(const QHostAddress& peer)
{
    const auto found = FPeers.find(peer);
    if (found != FPeers.end())
        found->Refusals = 0;
}

int TRemoteGate::OpenConnections(const QHostAddress& peer) const
{
    const auto found = FPeers.constFind(peer);
    return found == FPeers.constEnd() ? 0 : found->Open;
}

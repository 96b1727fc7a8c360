#pragma once

#include <QString>
#include <array>
#include <cstdint>

// One duration of the stopwatch held three ways at once: total seconds, hours/minutes/seconds
// components and the six digits HH MM SS. Components and digits are 8-bit and never normalised.
class TTimeVardule
{
public:
    TTimeVardule() = default;

    quint32 Seconds() const { return FTotal; }
    // Direct access for the settings store: writing here leaves components and digits alone.
    quint32* SecondsStorage() { return &FTotal; }

    quint8 GetPart(quint8 index) const { return FParts[index]; } // 0 hours, 1 minutes, 2 seconds
    void SetPart(quint8 index, quint8 value);
    // 0 hours tens .. 5 seconds units
    quint8 GetDigit(quint8 index) const { return FDigits[index]; }
    void SetSeconds(quint32 value);

    QString AsText() const; // "1 H 02 min 05 sec"

private:
    void ComputeDigits();

    quint32 FTotal = 0;
    std::array<quint8, 3> FParts{};
    std::array<quint8, 6> FDigits{};
};

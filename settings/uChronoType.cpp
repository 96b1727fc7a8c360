/*
 * Keeps a duration's total, parts and digits in step: each setter updates the total and the parts,
 * then derives the digits from the parts.
 */
#include "uChronoType.h"

#include "uDuration.h"

using namespace Qt::StringLiterals;

void TTimeVardule::SetPart(quint8 index, quint8 value)
{
    FParts[index] = value;
    FTotal = SecondsOf(FParts[0], FParts[1], FParts[2]);
    ComputeDigits();
}

void TTimeVardule::SetSeconds(quint32 value)
{
    FTotal = value;
    const THourMinuteSecond split = SplitSeconds(value);
    FParts[0] = quint8(split.Hours); // low 8 bits of the hours
    FParts[1] = quint8(split.Minutes);
    FParts[2] = quint8(split.Seconds);
    ComputeDigits();
}

void TTimeVardule::ComputeDigits()
{
    // A part of 100 or more gives a tens digit above 9: 125 gives 12 and 5.
    for (int i = 0; i < 3; ++i) {
        FDigits[2 * i] = FParts[i] / 10;
        FDigits[2 * i + 1] = FParts[i] % 10;
    }
}

QString TTimeVardule::AsText() const
{
    return u"%1 H %2%3 min %4%5 sec"_s.arg(int(FParts[0]))
        .arg(int(FDigits[2]))
        .arg(int(FDigits[3]))
        .arg(int(FDigits[4]))
        .arg(int(FDigits[5]));
}

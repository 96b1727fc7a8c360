/*
 * Turns the stopwatch's state and seconds into plain text, the status line being joined from the
 * results of the other two functions.
 */
#include "uRunStatus.h"

#include "uDuration.h"

using namespace Qt::StringLiterals;

QString RunStateName(TRunState state)
{
    switch (state) {
    case TRunState::Closed:
        return u"closed"_s;
    case TRunState::Ready:
        return u"ready"_s;
    case TRunState::Running:
        return u"running"_s;
    case TRunState::Paused:
        return u"paused"_s;
    case TRunState::Overtime:
        return u"overtime"_s;
    case TRunState::Ended:
        return u"ended"_s;
    }
    // Only a value outside the enumeration gets here, and its name is empty.
    return {};
}

QString ShownText(quint32 seconds)
{
    const THourMinuteSecond split = SplitSeconds(seconds);
    // Each field is zero-filled to at least two digits, so 3725 seconds reads 01:02:05; a longer
    // number would widen its field, not be cut.
    return u"%1:%2:%3"_s.arg(split.Hours, 2, 10, QChar(u'0'))
        .arg(split.Minutes, 2, 10, QChar(u'0'))
        .arg(split.Seconds, 2, 10, QChar(u'0'));
}

QString StatusLine(const TRunStatus& status)
{
    return RunStateName(status.State) + u' ' + ShownText(status.Shown);
}

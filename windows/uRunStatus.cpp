/*
 * Turns a stopwatch status into the fixed texts scripts read; StatusLine joins the results of the
 * other two functions.
 */
#include "uRunStatus.h"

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
    return {};
}

QString ShownText(quint32 seconds)
{
    // 3725 gives 01:02:05: 3725 / 3600 = 1, 62 % 60 = 2, 3725 % 60 = 5. Hours do not wrap: 360000
    // gives 100:00:00.
    return u"%1:%2:%3"_s.arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString StatusLine(const TRunStatus& status)
{
    return RunStateName(status.State) + u' ' + ShownText(status.Shown);
}

#pragma once

#include "uChronoMessages.h"
#include "uRunSettings.h"

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The settings of one run: typeInc as stored (0 counts up), the total and the interval in seconds.
inline TRunSettings RunOf(qint32 typeInc, quint32 total, quint32 interval, bool beeps)
{
    return {CountDirectionOf(typeInc), total, interval, beeps};
}

// What the two windows received, in the order of delivery, as short texts ("progress 3",
// "digit 5=2", "total 60", "beep", "final sound", "finished"); a message at the wrong window or
// with unexpected parameters is written out in full so that a comparison shows it.
class TChronoLog
{
public:
    using Clock = std::chrono::steady_clock;

    struct TEntry
    {
        QString Text;
        Clock::time_point At;
    };

    // A window stand-in that hands what it receives to the log.
    class TWindow : public QObject
    {
    public:
        TWindow(TChronoLog& log, bool isBar) : FLog(log), FIsBar(isBar) {}

    protected:
        bool event(QEvent* event) override
        {
            AcceptChronoMessage(event);
            const int type = static_cast<int>(event->type());
            if (type < WM_CHRONO_FINISHED || type > WM_CHRONO_PHASE)
                return QObject::event(event);
            const auto* message = static_cast<TChronoMessage*>(event);
            FLog.Add(FIsBar, message->Message(), message->WParam(), message->LParam());
            return true;
        }

    private:
        TChronoLog& FLog;
        bool FIsBar;
    };

    TWindow Bar{*this, true};
    TWindow Display{*this, false};
    // Whether the phase messages are written down ("phase 3" to the display, "bar phase 3");
    // the tests of runs without a warning or an overtime leave them out.
    bool ShowPhases = false;
    QList<TEntry> Entries;
    // Called on the receiving thread after each entry is added.
    std::function<void(const TEntry&)> OnEntry;

    QStringList Texts() const
    {
        QStringList texts;
        for (const TEntry& entry : Entries)
            texts << entry.Text;
        return texts;
    }
    int Count(const QString& text) const { return static_cast<int>(Texts().count(text)); }
    bool Has(const QString& text) const { return Texts().contains(text); }

    // The messages of the batch whose progress is tick, up to the next progress.
    QStringList Batch(quint32 tick) const
    {
        const QStringList texts = Texts();
        const qsizetype start = texts.indexOf(u"progress "_s + QString::number(tick));
        if (start < 0)
            return {};
        qsizetype end = start + 1;
        while (end < texts.size() && !texts[end].startsWith(u"progress "_s))
            ++end;
        return texts.mid(start, end - start);
    }

    // Runs an event loop until text arrives (stamped as it is delivered, not at the next poll)
    // or timeoutMs has passed; true when it arrived.
    bool RunUntil(const QString& text, int timeoutMs)
    {
        if (Has(text))
            return true;
        QEventLoop loop;
        const auto previous = OnEntry;
        OnEntry = [&](const TEntry& entry) {
            if (previous)
                previous(entry);
            if (entry.Text == text)
                loop.quit();
        };
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        OnEntry = previous;
        return Has(text);
    }

    // When the batch whose progress is tick arrived.
    Clock::time_point ArrivalOf(quint32 tick) const
    {
        const QString text = u"progress "_s + QString::number(tick);
        for (const TEntry& entry : Entries)
            if (entry.Text == text)
                return entry.At;
        return {};
    }

private:
    void Add(bool toBar, int message, quintptr wParam, qintptr lParam)
    {
        QString text;
        if (!toBar && message == WM_CHRONO_PROGRESS && lParam == 0)
            text = u"progress "_s + QString::number(wParam);
        else if (!toBar && message == WM_CHRONO_TOTAL && lParam == 0)
            text = u"total "_s + QString::number(wParam);
        else if (!toBar && message == WM_CHRONO_DIGIT)
            text = u"digit "_s + QString::number(wParam) + u'=' + QString::number(lParam);
        else if (toBar && message == WM_CHRONO_BEEP && wParam == 0 && lParam == 0)
            text = u"beep"_s;
        else if (toBar && message == WM_CHRONO_FINALSOUND && wParam == 0 && lParam == 0)
            text = u"final sound"_s;
        else if (toBar && message == WM_CHRONO_FINISHED && wParam == 0 && lParam == 0)
            text = u"finished"_s;
        else if (toBar && message == WM_CHRONO_WARNING && wParam == 0 && lParam == 0)
            text = u"warning"_s;
        else if (!ShowPhases && (message == WM_CHRONO_PHASE || message == WM_CHRONO_BARPHASE))
            return;
        else if (!toBar && message == WM_CHRONO_PHASE && lParam == 0)
            text = u"phase "_s + QString::number(wParam);
        else if (toBar && message == WM_CHRONO_BARPHASE && lParam == 0)
            text = u"bar phase "_s + QString::number(wParam);
        else
            text = (toBar ? u"bar"_s : u"display"_s) + u" message "_s +
                   QString::number(message, 16) + u' ' + QString::number(wParam) + u' ' +
                   QString::number(lParam);
        Entries.append({text, Clock::now()});
        if (OnEntry)
            OnEntry(Entries.last());
    }
};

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
        void customEvent(QEvent* event) override
        {
            if (const TChronoMessage* message = ChronoMessageOf(event))
                FLog.Add(FIsBar, *message);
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
    void Add(bool toBar, const TChronoMessage& message)
    {
        const TChronoMessageId id = message.Id();
        const auto* digit = message.Get<TDigitShown>();
        const auto* progress = message.Get<TProgress>();
        const auto* moved = message.Get<TTotalMoved>();
        const auto* phase = message.Get<TPhaseReached>();
        const bool empty = std::holds_alternative<std::monostate>(message.Payload());
        QString text;
        if (!toBar && id == WM_CHRONO_PROGRESS && progress != nullptr)
            text = u"progress "_s + QString::number(progress->Elapsed);
        else if (!toBar && id == WM_CHRONO_TOTAL && moved != nullptr)
            text = u"total "_s + QString::number(moved->Total);
        else if (!toBar && id == WM_CHRONO_DIGIT && digit != nullptr)
            text =
                u"digit "_s + QString::number(digit->Index) + u'=' + QString::number(digit->Value);
        else if (toBar && id == WM_CHRONO_BEEP && empty)
            text = u"beep"_s;
        else if (toBar && id == WM_CHRONO_FINALSOUND && empty)
            text = u"final sound"_s;
        else if (toBar && id == WM_CHRONO_FINISHED && empty)
            text = u"finished"_s;
        else if (toBar && id == WM_CHRONO_WARNING && empty)
            text = u"warning"_s;
        else if (!ShowPhases && (id == WM_CHRONO_PHASE || id == WM_CHRONO_BARPHASE))
            return;
        else if (!toBar && id == WM_CHRONO_PHASE && phase != nullptr)
            text = u"phase "_s + QString::number(int(phase->Phase));
        else if (toBar && id == WM_CHRONO_BARPHASE && phase != nullptr)
            text = u"bar phase "_s + QString::number(int(phase->Phase));
        else
            text = (toBar ? u"bar"_s : u"display"_s) + u" message "_s + QString::number(id, 16) +
                   u" payload "_s + QString::number(message.Payload().index());
        Entries.append({text, Clock::now()});
        if (OnEntry)
            OnEntry(Entries.last());
    }
};

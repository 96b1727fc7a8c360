// Prints what memory the windows keep when opened and closed again and again, as a teacher does
// through a day of lessons:
//  - the stopwatch: Vardule opens the run bar and its display, then Quit closes them;
//  - the options window: opened, then OK (which saves the settings).
// For each, the resident memory and the heap in use after a warm-up, after every cycle, and the
// kilobytes each cycle keeps once the figures have levelled off. Needs an X server:
// `. scripts/services.sh; start_xvfb; bench_windows [cycles]` (300 by default).

#include "TConfigFixture.h"
#include "UMain.h"
#include "uConfig.h"
#include "uNavigChrono.h"
#include "uOptionsScreen.h"
#include "uSoundThread.h"
#include "uVarduleApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Cycles before the figures are taken: caches, fonts and the X server's first answers settle.
constexpr int WarmUpCycles = 30;
constexpr int DefaultCycles = 300;
// How long a window is on the screen before its button is clicked: long enough to be drawn.
constexpr qint64 DrawnAfterMs = 30;

double ResidentKB()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0 : 0;
}

double HeapKB()
{
    return double(mallinfo2().uordblks) / 1024.0;
}

// Clicks the button `name` of the modal window of type T once it is on the screen and drawn,
// as the teacher's click comes after the window is seen.
template <typename T> void ClickWhenShown(const QString& name)
{
    auto* poll = new QTimer(qApp);
    auto* shownFor = new QElapsedTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shownFor, name] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible() || window->windowHandle() == nullptr ||
            !window->windowHandle()->isExposed())
            return;
        if (!shownFor->isValid())
            shownFor->start();
        if (shownFor->elapsed() < DrawnAfterMs)
            return;
        delete shownFor;
        if (auto* button = window->template findChild<QAbstractButton*>(name))
            button->click();
        poll->deleteLater();
    });
    poll->start(1);
}

struct TFigures
{
    double ResidentStart = 0;
    double HeapStart = 0;
    double ResidentEnd = 0;
    double HeapEnd = 0;
    double ResidentPeak = 0;
};

TFigures Cycle(int cycles, const std::function<void()>& once)
{
    TFigures figures;
    for (int k = 0; k < WarmUpCycles + cycles; ++k) {
        once();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (k == WarmUpCycles - 1) {
            figures.ResidentStart = ResidentKB();
            figures.HeapStart = HeapKB();
        }
        if (k >= WarmUpCycles)
            figures.ResidentPeak = std::max(figures.ResidentPeak, ResidentKB());
    }
    figures.ResidentEnd = ResidentKB();
    figures.HeapEnd = HeapKB();
    return figures;
}

void Print(const char* what, int cycles, const TFigures& f)
{
    std::printf("%s, %d cycles after %d to warm up:\n", what, cycles, WarmUpCycles);
    std::printf("  resident  %8.1f -> %8.1f KB (peak %8.1f): %6.2f KB per cycle\n", f.ResidentStart,
                f.ResidentEnd, f.ResidentPeak, (f.ResidentEnd - f.ResidentStart) / cycles);
    std::printf("  heap used %8.1f -> %8.1f KB:                 %6.2f KB per cycle\n", f.HeapStart,
                f.HeapEnd, (f.HeapEnd - f.HeapStart) / cycles);
}

} // namespace

int main(int argc, char** argv)
{
    // As Vardule's main sets things up: its application, its icon, the sound cues reached.
    TVarduleApp app(argc, argv);
    QIcon icon;
    for (const QString& name : QDir(u":/windows"_s).entryList({u"vardule-*.png"_s}))
        icon.addFile(u":/windows/"_s + name);
    TVarduleApp::setWindowIcon(icon);
    const int cycles = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : DefaultCycles;
    const TConfigFixture config;
    TMain mainForm(*Config);
    PreloadSoundCues();
    mainForm.show();
    QCoreApplication::processEvents();

    Print("Stopwatch opened, then Quit", cycles, Cycle(cycles, [&mainForm] {
              ClickWhenShown<TNavigChrono>(u"BtnQuit"_s);
              mainForm.LaunchChrono();
          }));
    Print("Options opened, then OK", cycles, Cycle(cycles, [&mainForm] {
              ClickWhenShown<TOptionsScreen>(u"BitBtn1"_s);
              mainForm.showOptionScreen();
          }));
    std::fflush(stdout);
    return 0;
}

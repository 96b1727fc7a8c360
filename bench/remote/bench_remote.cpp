// bench_remote [SECONDS [PHONES]]: what phones following a run cost the stopwatch. The real
// Vardule windows (main window, run bar, display, tick engine at its real pacing) with the real
// phones' remote turned on as `Vardule --remote` does, on 127.0.0.1; a run counting down from
// 24 hours. It measures SECONDS (20 by default) with no phone connected, then again with PHONES
// (100 by default) following the run on the live channel, each from an address of its own on the
// loopback network (127.0.0.2, 127.0.0.3, ...) as phones in a classroom have, each reading and
// parsing every view it is sent. The phones run on a thread of their own, so that the
// user-interface thread's figures are the stopwatch's and its server's alone.
//
// For each it prints the user-interface thread's CPU (share of a core) and wake-ups per second,
// and how late the display's seconds are painted: the time between the second's deadline on the
// engine's clock and the paint of the display's units-of-seconds digit showing it (median, 95th
// percentile, largest; the engine sends each second 1 ms before its deadline, so a second painted
// on time is slightly negative). It stops by itself. Runs on $DISPLAY (e.g. `. scripts/services.sh;
// start_xvfb`), or on the offscreen platform without one.
#include "TConfigFixture.h"
#include "ThreadUsage.h"
#include "UMain.h"
#include "uBoxNumber.h"
#include "uConfig.h"
#include "uGaugeEx.h"
#include "uNavigChrono.h"
#include "uRemoteControl.h"
#include "uRunCommands.h"
#include "uVarduleApp.h"
#include "uWatchChrono.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using TClock = std::chrono::steady_clock;

constexpr double DefaultSeconds = 20;
constexpr int DefaultPhones = 100;
// Let the run (and the phones, once connected) settle before a measure.
constexpr auto SettleTime = 3s;
// How long the phones may take to connect before the benchmark gives up.
constexpr auto ConnectTimeout = 20s;
// The run: longer than any measure, counting down as a lesson's stopwatch does.
constexpr quint32 RunTotal = 24 * 3600;

// Lets the event loop run for a while.
void RunFor(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// A phone on the live channel: a WebSocket client over a TCP socket bound to an address of its
// own, so that the server sees as many addresses as phones. It reads each frame the server sends
// and parses the view in it, as the page's script does.
class TPhone : public QObject
{
public:
    TPhone(const QHostAddress& own, const QUrl& live, QObject* parent)
        : QObject(parent), FSocket(new QTcpSocket(this))
    {
        connect(FSocket, &QTcpSocket::connected, this, [this, live] {
            FSocket->write("GET "_ba + live.path(QUrl::FullyEncoded).toLatin1() + '?' +
                           live.query(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: "_ba +
                           live.authority().toLatin1() +
                           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n"_ba);
        });
        connect(FSocket, &QTcpSocket::readyRead, this, [this] { Read(); });
        FSocket->bind(own);
        FSocket->connectToHost(QHostAddress(live.host()), quint16(live.port()));
    }

    bool Following() const { return FViews > 0; }
    qint64 Views() const { return FViews; }

private:
    void Read()
    {
        FBuffer += FSocket->readAll();
        if (!FUpgraded) {
            const qsizetype end = FBuffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            if (!FBuffer.startsWith("HTTP/1.1 101")) {
                std::fprintf(stderr, "a phone was refused: %s\n",
                             FBuffer.left(FBuffer.indexOf('\r')).constData());
                FSocket->abort();
                return;
            }
            FUpgraded = true;
            FBuffer.remove(0, end + 4);
        }
        // The server's frames: unmasked, each a whole text message.
        for (;;) {
            if (FBuffer.size() < 2)
                return;
            const auto first = quint8(FBuffer[0]);
            quint64 length = quint8(FBuffer[1]) & 0x7F;
            qsizetype head = 2;
            if (length == 126) {
                if (FBuffer.size() < 4)
                    return;
                length = (quint64(quint8(FBuffer[2])) << 8) | quint8(FBuffer[3]);
                head = 4;
            } else if (length == 127) {
                if (FBuffer.size() < 10)
                    return;
                length = 0;
                for (int k = 2; k < 10; ++k)
                    length = (length << 8) | quint8(FBuffer[k]);
                head = 10;
            }
            if (quint64(FBuffer.size() - head) < length)
                return;
            const QByteArray payload = FBuffer.mid(head, qsizetype(length));
            FBuffer.remove(0, head + qsizetype(length));
            if ((first & 0x0F) == 0x1 &&
                QJsonDocument::fromJson(payload).object().contains(u"shown"_s))
                ++FViews;
        }
    }

    QTcpSocket* FSocket;
    QByteArray FBuffer;
    bool FUpgraded = false;
    std::atomic<qint64> FViews = 0;
};

// The phones, made and read on their own thread.
class TPhones
{
public:
    TPhones() : FOwner(new QObject)
    {
        FOwner->moveToThread(&FThread);
        FThread.start();
    }
    ~TPhones()
    {
        QMetaObject::invokeMethod(
            FOwner, [this] { delete FOwner; }, Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
    }

    void Connect(int count, const QUrl& live)
    {
        QMetaObject::invokeMethod(
            FOwner,
            [this, count, live] {
                for (int k = 0; k < count; ++k)
                    FPhones.push_back(
                        new TPhone(QHostAddress(quint32(0x7F000002 + k)), live, FOwner));
            },
            Qt::BlockingQueuedConnection);
    }

    int Following() const
    {
        return int(std::count_if(FPhones.begin(), FPhones.end(),
                                 [](const TPhone* phone) { return phone->Following(); }));
    }
    qint64 Views() const
    {
        qint64 views = 0;
        for (const TPhone* phone : FPhones)
            views += phone->Views();
        return views;
    }

private:
    QThread FThread;
    QObject* FOwner;
    std::vector<TPhone*> FPhones;
};

// When each second of the run is painted on the display: the units of seconds digit's paints
// that show a new figure, with the seconds the run has run then.
class TSecondPaints : public QObject
{
public:
    explicit TSecondPaints(TWatchChrono& display) : FDisplay(display)
    {
        FDisplay.Digits(5)->installEventFilter(this);
    }

    // The run started at `start` on the engine's clock.
    void StartedAt(TClock::time_point start) { FStart = start; }
    void Clear() { FLateMs.clear(); }
    std::vector<double> LateMs() const { return FLateMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const int shown = FDisplay.Digits(5)->CurrentNumber();
            if (shown != FPainted) {
                FPainted = shown;
                // The batch of second k is due k seconds after Run (the engine's deadlines).
                const auto due = FStart + std::chrono::seconds(FDisplay.Gauge()->Position());
                FLateMs.push_back(
                    std::chrono::duration<double, std::milli>(TClock::now() - due).count());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TWatchChrono& FDisplay;
    TClock::time_point FStart;
    int FPainted = -1;
    std::vector<double> FLateMs;
};

struct TMeasure
{
    double Share = 0;  // % of a core, the user-interface thread
    double Wakes = 0;  // its wake-ups per second
    double Median = 0; // how late a second is painted, ms
    double P95 = 0;
    double Largest = 0;
    int Seconds = 0;  // seconds painted
    double Views = 0; // views the phones read per second, all together
};

TMeasure Measure(double seconds, TSecondPaints& paints, const TPhones* phones)
{
    const qint64 self = getpid();
    paints.Clear();
    const qint64 viewsBefore = phones != nullptr ? phones->Views() : 0;
    const TThreadUsage first = OwnThreadUsage(self).value_or(TThreadUsage());
    const auto start = TClock::now();
    RunFor(std::chrono::milliseconds(qint64(seconds * 1000)));
    const TThreadUsage last = OwnThreadUsage(self).value_or(TThreadUsage());
    const double wall = std::chrono::duration<double>(TClock::now() - start).count();

    TMeasure measure;
    measure.Share = (last.CpuSeconds - first.CpuSeconds) * 100.0 / wall;
    measure.Wakes = double(last.Wakes - first.Wakes) / wall;
    std::vector<double> late = paints.LateMs();
    std::sort(late.begin(), late.end());
    measure.Seconds = int(late.size());
    if (!late.empty()) {
        measure.Median = late[late.size() / 2];
        measure.P95 = late[std::min(late.size() - 1, late.size() * 95 / 100)];
        measure.Largest = late.back();
    }
    if (phones != nullptr)
        measure.Views = double(phones->Views() - viewsBefore) / wall;
    return measure;
}

// Measures with no phone, then with `count` of them; false when the phones could not follow.
bool MeasureBoth(TRunCommands& commands, TNavigChrono& bar, const QUrl& page, double seconds,
                 int count)
{
    TSecondPaints paints(*bar.Display());
    paints.StartedAt(TClock::now());
    bar.LaunchChrono();
    RunFor(SettleTime);
    const TMeasure alone = Measure(seconds, paints, nullptr);

    QUrl live = page;
    live.setScheme(u"ws"_s);
    live.setPath(u"/live"_s);
    TPhones phones;
    phones.Connect(count, live);
    const auto deadline = TClock::now() + ConnectTimeout;
    while (commands.Remote().Phones() < count || phones.Following() < count) {
        if (TClock::now() > deadline) {
            std::fprintf(stderr, "only %d of %d phones follow the run\n", phones.Following(),
                         count);
            return false;
        }
        RunFor(50ms);
    }
    RunFor(SettleTime);
    const TMeasure followed = Measure(seconds, paints, &phones);

    std::printf("platform %s, display %d x %d, run counting down at the real pacing, %.0f s "
                "each\n",
                qPrintable(QGuiApplication::platformName()), bar.Display()->width(),
                bar.Display()->height(), seconds);
    std::printf("%-44s %12s %12s\n", "", "no phone", "phones");
    std::printf("%-44s %12d %12d\n", "phones following", 0, commands.Remote().Phones());
    std::printf("%-44s %12.3f %12.3f\n", "user-interface thread, % of a core", alone.Share,
                followed.Share);
    std::printf("%-44s %12.1f %12.1f\n", "user-interface thread, wake-ups per s", alone.Wakes,
                followed.Wakes);
    std::printf("%-44s %12d %12d\n", "seconds painted", alone.Seconds, followed.Seconds);
    std::printf("%-44s %12.2f %12.2f\n", "second painted late, median (ms)", alone.Median,
                followed.Median);
    std::printf("%-44s %12.2f %12.2f\n", "second painted late, 95th percentile (ms)", alone.P95,
                followed.P95);
    std::printf("%-44s %12.2f %12.2f\n", "second painted late, largest (ms)", alone.Largest,
                followed.Largest);
    std::printf("%-44s %12s %12.1f\n", "views read by the phones per s", "-", followed.Views);
    std::printf(
        "(a second's deadline is when it is up on the engine's clock; the engine sends each "
        "second 1 ms before it: a negative figure is a second painted before its time)\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TVarduleApp app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const double seconds = arguments.size() > 1 ? arguments[1].toDouble() : DefaultSeconds;
    const int count = arguments.size() > 2 ? arguments[2].toInt() : DefaultPhones;
    if (seconds <= 0 || count <= 0 || count > 200) {
        std::fprintf(stderr, "usage: bench_remote [SECONDS [PHONES (1 to 200)]]\n");
        return 2;
    }
    const TConfigFixture config(u"TotalTime=%1\nTypeInc=1\nBeepActive=0\nRemoteAddress=127.0.0.1\n"
                                u"RemotePort=0\n"_s.arg(RunTotal));
    TMain mainForm(*Config);
    mainForm.show();
    TRunCommands commands(*Config, &mainForm);

    int status = 1;
    // As `Vardule --remote`: the stopwatch opens and the remote comes on; the reply comes from
    // within the stopwatch's showing, where the measure runs, and Quit ends it.
    commands.Execute({TRunCommand::Remote, 0}, [&](const TRunReply& reply) {
        QTimer::singleShot(0, &mainForm, [&, reply] {
            TNavigChrono* bar = mainForm.Stopwatch();
            if (reply.Status != TCommandStatus::Done || bar == nullptr) {
                std::fprintf(stderr, "the remote did not come on: %s\n", qPrintable(reply.Text));
            } else if (MeasureBoth(commands, *bar, QUrl(reply.Text), seconds, count)) {
                status = 0;
            }
            commands.Execute({TRunCommand::QuitStopwatch, 0}, [](const TRunReply&) {});
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    });
    TVarduleApp::exec();
    return status;
}

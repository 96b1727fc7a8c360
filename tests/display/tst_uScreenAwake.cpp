// Keeping the screen awake, for real: a private session bus with a stand-in for the desktop's
// screen saver service that records the calls, and an Xorg server whose own screen saver turns
// on after two idle seconds (read back through the screen saver extension's query).

#include "PrivateSessionBus.h"
#include "XorgDummyServer.h"
#include "uScreenAwake.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <memory>

// Xlib's macros last, after every Qt header.
#include "XScreenSaverState.h"

namespace {

XorgDummyServer* GXorg = nullptr;
QString GXorgWhy;
PrivateSessionBus* GBus = nullptr;
QString GBusWhy;

// The stand-in service, started on the private bus.
class TFakeService
{
public:
    bool Start()
    {
        FProcess.start(QStringLiteral(FAKE_SCREENSAVER), {});
        return FProcess.waitForStarted(5000) && WaitForLine() == "ready";
    }
    ~TFakeService()
    {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
    // The next call the service recorded, its fields split.
    QList<QByteArray> NextCall() { return WaitForLine().split('\t'); }
    bool Quiet() { return !FProcess.waitForReadyRead(300); }

private:
    QByteArray WaitForLine()
    {
        for (int i = 0; i < 50 && !FProcess.canReadLine(); ++i)
            FProcess.waitForReadyRead(100);
        return FProcess.readLine().trimmed();
    }

    QProcess FProcess;
};

} // namespace

class TestScreenAwake : public QObject
{
    Q_OBJECT

private slots:
    void InhibitsThroughTheDesktopService();
    void SuspendsTheXSaverWithoutAService();
};

void TestScreenAwake::InhibitsThroughTheDesktopService()
{
    if (!GBus)
        QSKIP(qPrintable(GBusWhy));
    TFakeService service;
    QVERIFY(service.Start());

    quint32 cookies[2] = {};
    for (quint32& cookie : cookies) {
        auto awake = std::make_unique<TScreenAwake>(u"Vardule"_s, u"Chronométrage en cours"_s);
        QCOMPARE(awake->Method(), TScreenAwake::TMethod::ScreenSaverService);
        const QList<QByteArray> inhibit = service.NextCall();
        QCOMPARE(inhibit.size(), 4);
        QCOMPARE(inhibit[0], "Inhibit");
        QCOMPARE(inhibit[1], "Vardule");
        QCOMPARE(QString::fromUtf8(inhibit[2]), u"Chronométrage en cours"_s);
        cookie = inhibit[3].toUInt();
        QVERIFY(service.Quiet());

        awake.reset();
        const QList<QByteArray> release = service.NextCall();
        QCOMPARE(release.value(0), "UnInhibit");
        QCOMPARE(release.value(1).toUInt(), cookie);
    }
    // Each opening holds its own inhibition and gives back its own cookie.
    QVERIFY(cookies[0] != cookies[1]);
}

void TestScreenAwake::SuspendsTheXSaverWithoutAService()
{
    if (!GXorg)
        QSKIP(qPrintable(GXorgWhy));
    XScreenSaverState saver(GXorg->Display());
    QVERIFY(saver.IsOpen());

    // With nothing holding it off, the saver comes on after two idle seconds.
    saver.Arm(2);
    QTRY_VERIFY_WITH_TIMEOUT(saver.IsOn(), 10000);

    // Held off: it stays off for twice its time-out, and more.
    saver.Arm(2);
    auto awake = std::make_unique<TScreenAwake>(u"Vardule"_s, u"Chronométrage en cours"_s);
    QCOMPARE(awake->Method(), TScreenAwake::TMethod::X11Suspend);
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(500);
        QVERIFY2(!saver.IsOn(), qPrintable(u"saver on after %1 ms"_s.arg((i + 1) * 500)));
    }

    // Released: it comes on again by itself.
    awake.reset();
    QTRY_VERIFY_WITH_TIMEOUT(saver.IsOn(), 10000);
}

// The X server and the bus come before the application, which connects to both as it starts.
int main(int argc, char** argv)
{
    XorgDummyServer xorg;
    if (xorg.Start(&GXorgWhy)) {
        GXorg = &xorg;
        qputenv("DISPLAY", xorg.Display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    PrivateSessionBus bus;
    if (bus.Start(&GBusWhy))
        GBus = &bus;

    QGuiApplication app(argc, argv);
    TestScreenAwake test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uScreenAwake.moc"

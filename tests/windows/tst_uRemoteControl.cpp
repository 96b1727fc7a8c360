// The phones' remote on the real main window, run bar and engine at a fast pacing: turned on by
// the command line's command, a phone's live channel on loopback follows the stopwatch and
// drives it with the keyboard's commands, the bar's menu shows the window with the QR code, and
// closing the stopwatch turns it off. Also what a phone is shown of each status, and the QR code
// read back by a real reader.
#include "CommandsFixture.h"
#include "WindowsFixture.h"
#include "uConfig.h"
#include "uNavigChrono.h"
#include "uQrCode.h"
#include "uRemoteControl.h"
#include "uRemoteWindow.h"
#include "uVarduleApp.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <memory>

namespace {

// A phone's live channel: the last view it was sent, and the last message.
struct TPhone
{
    // Only the scheme and path are replaced, so the page's host, port and query, with its "t="
    // token, go into the live address unchanged. The handlers are connected before the socket
    // opens, so a view sent straight after the connection is not missed.
    explicit TPhone(const QUrl& page)
    {
        QUrl live = page;
        live.setScheme(u"ws"_s);
        live.setPath(u"/live"_s);
        QObject::connect(&Socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            // Text that is not a JSON object parses to an empty object: it has no "message", so it
            // lands in View, and Shown() and Phase() then return empty strings.
            const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
            if (object.contains(u"message"_s))
                Message = object.value(u"message"_s).toString();
            else
                View = object;
        });
        QObject::connect(&Socket, &QWebSocket::disconnected, [this] { Closed = true; });
        Socket.open(live);
    }
    // Empty until the first view arrives, and an empty string sorts before any time, so wait for a
    // known value before comparing with "<".
    QString Shown() const { return View.value(u"shown"_s).toString(); }
    QString Phase() const { return View.value(u"phase"_s).toString(); }

    QWebSocket Socket;
    QJsonObject View;
    QString Message;
    bool Closed = false;
};

// Times are in seconds: 300 is shown as 00:05:00.
TRunStatus StatusOf(TRunState state, quint32 shown, quint32 total, quint32 elapsed,
                    bool warning = false)
{
    TRunStatus status;
    status.State = state;
    status.Shown = shown;
    status.Total = total;
    status.Elapsed = elapsed;
    status.Warning = warning;
    return status;
}

} // namespace

class TestRemoteControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewOfAStatus_data();
    void viewOfAStatus();
    void theCodeReadsBack();
    void aPhoneRunsTheStopwatch();
    void anAddressThatIsNone();
};

// The percentage is the elapsed share of the total: 120 of 300 gives 40, and 210 of 300 gives 70.
void TestRemoteControl::viewOfAStatus_data()
{
    QTest::addColumn<TRunStatus>("status");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("percent");

    QTest::newRow("closed") << StatusOf(TRunState::Closed, 300, 300, 0) << u"00:05:00"_s
                            << u"closed"_s << u"Chronomètre fermé"_s << 0;
    QTest::newRow("ready") << StatusOf(TRunState::Ready, 300, 300, 0) << u"00:05:00"_s << u"ready"_s
                           << u"Prêt"_s << 0;
    QTest::newRow("running") << StatusOf(TRunState::Running, 180, 300, 120) << u"00:03:00"_s
                             << u"running"_s << u"En cours"_s << 40;
    // The text says 2 minutes while 90 seconds are shown: it goes with the 120 seconds
    // viewOfAStatus passes, not with the digits.
    QTest::newRow("in the warning")
        << StatusOf(TRunState::Running, 90, 300, 210, true) << u"00:01:30"_s << u"warning"_s
        << u"Plus que 2 minutes"_s << 70;
    // A pause wins over the warning flag, in the phase as in the text.
    QTest::newRow("paused in the warning") << StatusOf(TRunState::Paused, 90, 300, 210, true)
                                           << u"00:01:30"_s << u"paused"_s << u"En pause"_s << 70;
    // 365 seconds elapsed of 300 leave 65 past the end on the digits, and the percentage stops at
    // 100.
    QTest::newRow("overtime") << StatusOf(TRunState::Overtime, 65, 300, 365) << u"00:01:05"_s
                              << u"overtime"_s << u"Dépassement"_s << 100;
    QTest::newRow("ended") << StatusOf(TRunState::Ended, 0, 300, 300) << u"00:00:00"_s << u"ended"_s
                           << u"Temps écoulé"_s << 100;
    // With a total of zero there is no share to work out, and the percentage stays 0.
    QTest::newRow("no total") << StatusOf(TRunState::Running, 42, 0, 42) << u"00:00:42"_s
                              << u"running"_s << u"En cours"_s << 0;
}

void TestRemoteControl::viewOfAStatus()
{
    QFETCH(TRunStatus, status);
    const TRemoteView view = RemoteViewOf(status, true, 120);
    QTEST(view.Shown, "shown");
    QTEST(view.Phase, "phase");
    QTEST(view.PhaseText, "text");
    QTEST(view.Percent, "percent");
    QVERIFY(view.Beeps);
}

void TestRemoteControl::theCodeReadsBack()
{
    // A missing reader fails the test instead of skipping it.
    const QString reader = QStandardPaths::findExecutable(u"zbarimg"_s);
    QVERIFY2(!reader.isEmpty(),
             "zbarimg (zbar-tools) is missing: scripts/install-deps --with-tests");
    // The longest a dotted IPv4 address and a port can be, with a 24-character token that includes
    // both "-" and "_".
    const QByteArray address = "http://192.168.100.200:65535/?t=Ab-_0123456789zyxwvutsrq"_ba;
    // Each module is 6 pixels wide, so the quiet zone of 4 modules covers pixels 0 to 23 and the
    // code itself starts at pixel 24.
    const QImage picture = QrPicture(TQrCode::Encode(address), 6);
    QVERIFY(!picture.isNull());
    // The quiet zone: four white modules all round.
    QCOMPARE(picture.pixel(23, 23), qRgb(255, 255, 255));
    QCOMPARE(picture.pixel(24, 24), qRgb(0, 0, 0)); // a finder pattern's corner
    QTemporaryDir dir;
    const QString file = dir.filePath(u"code.png"_s);
    QVERIFY(picture.save(file));
    QProcess zbar;
    // With --raw the reader prints the data without the name of the code's type in front; the
    // newline it adds is trimmed before comparing.
    zbar.start(reader, {u"--raw"_s, u"-q"_s, file});
    QVERIFY(zbar.waitForFinished(30000));
    QCOMPARE(zbar.readAllStandardOutput().trimmed(), address);
}

void TestRemoteControl::aPhoneRunsTheStopwatch()
{
    // Port 0 lets the system pick a free port, so the real one is known only from the address in
    // the reply. Beeps start off so that the phone's command can be seen switching them on.
    TCommandsFixture f(
        u"TotalTime=300\nTypeInc=1\nBeepActive=0\nRemoteAddress=127.0.0.1\nRemotePort=0\n"_s);
    // Declared outside the callback because the phone must outlive the bar: its disconnection is
    // checked after the stopwatch has closed.
    std::unique_ptr<TPhone> phone;
    QUrl page;
    bool ran = false;
    TModalWatch<TNavigChrono> watch([&](TNavigChrono* bar) {
        ran = true;
        // A failed check returns from the callback only. The guard sends the quit on every way
        // out, so the bar does not stay open and hold up the test.
        const auto quit = qScopeGuard([&] { f.Send({TRunCommand::QuitStopwatch, 0}); });
        QTRY_VERIFY(f.Reply.has_value());
        QCOMPARE(f.Reply->Status, TCommandStatus::Done);
        page = QUrl(f.Reply->Text);
        QCOMPARE(page.host(), u"127.0.0.1"_s);
        // The query is "t=" and 24 characters of token, 26 in all.
        QVERIFY2(page.query().startsWith(u"t="_s) && page.query().size() == 2 + 24,
                 qPrintable(page.toString()));
        // The remote opens the stopwatch; the run waits for the teacher.
        QCOMPARE(bar->Status().State, TRunState::Ready);

        phone = std::make_unique<TPhone>(page);
        QTRY_COMPARE(phone->Phase(), u"ready"_s);
        QCOMPARE(phone->Shown(), u"00:05:00"_s);
        QCOMPARE(f.Commands.Remote().Phones(), 1);

        phone->Socket.sendTextMessage(u"run"_s);
        QTRY_COMPARE(bar->Status().State, TRunState::Running);
        QTRY_COMPARE(phone->Phase(), u"running"_s);
        // Live: the phone follows the digits as they count.
        QTRY_VERIFY(phone->Shown() < u"00:04:50"_s);

        // One "plus" adds a minute: 300 becomes 360.
        phone->Socket.sendTextMessage(u"plus"_s);
        QTRY_COMPARE(bar->Status().Total, 360u);
        phone->Socket.sendTextMessage(u"beeps"_s);
        QTRY_VERIFY(Config->BeepActive);
        QTRY_VERIFY(phone->View.value(u"beeps"_s).toBool());
        // The same word that started the run pauses it while it is running.
        phone->Socket.sendTextMessage(u"run"_s);
        QTRY_COMPARE(bar->Status().State, TRunState::Paused);
        QTRY_COMPARE(phone->Phase(), u"paused"_s);
        // Both sides are read again at each try, so digits still on their way to the phone or the
        // bar have time to settle.
        QTRY_COMPARE(phone->Shown(), ShownText(bar->Status().Shown));

        // The bar's menu shows the window, with the same address and the phone counted.
        bar->findChild<QAction*>(u"MPRemote"_s)->trigger();
        auto* window = bar->findChild<TRemoteWindow*>();
        QVERIFY(window != nullptr);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(Control<QLineEdit>(*window, u"RemoteAddress"_s)->text(),
                 page.toString(QUrl::FullyEncoded));
        QCOMPARE(Control<QLabel>(*window, u"RemotePhones"_s)->text(), u"1 téléphone connecté."_s);
        QVERIFY(!Control<QLabel>(*window, u"RemoteCode"_s)->pixmap().isNull());
        window->close();
        QVERIFY2(f.Commands.Remote().IsOn(), "closing the window leaves the remote on");
    });
    f.Send({TRunCommand::Remote, 0});
    // Without this check, a bar that never showed would leave all the callback's checks unrun and
    // the test would still pass.
    QTRY_VERIFY(ran);
    QTRY_COMPARE(f.Main.Stopwatch(), nullptr);
    // The stopwatch closed: the remote with it, the phone let go, the token forgotten.
    QVERIFY(!f.Commands.Remote().IsOn());
    // Still null if a check failed in the callback before the phone was made.
    QVERIFY(phone != nullptr);
    QTRY_VERIFY(phone->Closed);
    // Turning off a remote that is already off counts as done, not refused.
    QCOMPARE(f.Now({TRunCommand::RemoteOff, 0}).Status, TCommandStatus::Done);
}

// A setting that is not an address refuses the remote and quotes the setting in the reason, yet
// the stopwatch has opened all the same, so the callback runs and has to close it.
void TestRemoteControl::anAddressThatIsNone()
{
    TCommandsFixture f(u"RemoteAddress=la salle 12\n"_s);
    bool ran = false;
    TModalWatch<TNavigChrono> watch([&](TNavigChrono*) {
        ran = true;
        const auto quit = qScopeGuard([&] { f.Send({TRunCommand::QuitStopwatch, 0}); });
        QTRY_VERIFY(f.Reply.has_value());
        QCOMPARE(f.Reply->Status, TCommandStatus::Refused);
        QVERIFY2(f.Reply->Text.contains(u"« la salle 12 »"_s), qPrintable(f.Reply->Text));
        QVERIFY(!f.Commands.Remote().IsOn());
    });
    f.Send({TRunCommand::Remote, 0});
    QTRY_VERIFY(ran);
    QTRY_COMPARE(f.Main.Stopwatch(), nullptr);
}

int main(int argc, char** argv)
{
    // The application object must exist before the test makes any window, and it is the program's
    // own class, which is why main is written out here.
    TVarduleApp app(argc, argv);
    OpenCueThreadFirst();
    TestRemoteControl test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uRemoteControl.moc"

// The teacher's phone as the remote, for real: Vardule on the test X server under openbox,
// `Vardule --remote` giving the page's address, Debian's headless Chromium at a phone's size
// opening it on 127.0.0.1, its Run and +1 min pressed and the strip, read off the screen,
// following; the page's time against the strip's, second by second; the page laid out whole
// held upright and sideways, nothing to scroll and nothing overlapping; then what a pupil on the
// network might try (a wrong token, a huge body, a thousand requests, a garbage WebSocket frame)
// leaving the run exact and Vardule up; the remote gone with the stopwatch.
#include "DesktopTool.h"
#include "ShownTime.h"
#include "VarduleUnderTest.h"
#include "WebDriver.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <memory>

namespace {

// A phone held upright, in CSS pixels; sideways, the other way round.
constexpr int PhoneWidth = 390;
constexpr int PhoneHeight = 844;
// How far behind the strip the page may be: the class sees both.
constexpr qint64 MaxPageDelayMs = 300;

QString ShownTextOf(int seconds)
{
    return u"%1:%2:%3"_s.arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// One exchange on a raw connection, as a script on a pupil's laptop would make it: the status
// of the answer, 0 for none (the connection closed or cut).
int RawStatus(quint16 port, const QByteArray& request, int waitMs = 10000)
{
    QTcpSocket socket;
    QByteArray answer;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        if (answer.contains("\r\n"))
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    static const QRegularExpression line(u"^HTTP/1\\.1 (\\d{3}) "_s);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(answer));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The page's parts a teacher reads and presses, and how the page lays them out: the viewport,
// what the document would scroll to, and for each part its box and its text's own box (a text
// wider than its box overflows it without widening the box).
const QString LayoutScript = uR"js(
var parts=["#shown","#phase","#gauge","#run","button[value=minus]","button[value=plus]","#beeps"];
var box=function(r){return {l:r.left,t:r.top,r:r.right,b:r.bottom}};
var out={w:innerWidth,h:innerHeight,sw:document.documentElement.scrollWidth,
sh:document.documentElement.scrollHeight,parts:{}};
parts.forEach(function(s){var e=document.querySelector(s);if(!e)return;
var range=document.createRange();range.selectNodeContents(e);
out.parts[s]={box:box(e.getBoundingClientRect()),text:box(range.getBoundingClientRect())};});
return out;)js"_s;

struct TBox
{
    double Left, Top, Right, Bottom;
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool Within(const TBox& other) const
    {
        // Half a pixel for the rounding of fractional layouts.
        return Left >= other.Left - 0.5 && Top >= other.Top - 0.5 && Right <= other.Right + 0.5 &&
               Bottom <= other.Bottom + 0.5;
    }
    bool Overlaps(const TBox& other) const
    {
        return Left < other.Right - 0.5 && other.Left < Right - 0.5 && Top < other.Bottom - 0.5 &&
               other.Top < Bottom - 0.5;
    }
};

TBox BoxOf(const QJsonValue& value)
{
    const QJsonObject box = value.toObject();
    return {box.value(u"l"_s).toDouble(), box.value(u"t"_s).toDouble(),
            box.value(u"r"_s).toDouble(), box.value(u"b"_s).toDouble()};
}

// What is wrong with the page's layout as a person holding the phone would see it: a part
// missing, out of the screen, its text wider than it, two parts over each other, or a page to
// scroll; empty when nothing is.
QString LayoutFault(TWebDriver& browser)
{
    const QJsonObject layout = browser.Execute(LayoutScript).toObject();
    const QJsonObject parts = layout.value(u"parts"_s).toObject();
    const double width = layout.value(u"w"_s).toDouble();
    const double height = layout.value(u"h"_s).toDouble();
    if (width <= 0 || parts.size() != 7)
        return u"the page's parts were not found: "_s +
               QString::fromUtf8(QJsonDocument(layout).toJson(QJsonDocument::Compact));
    QStringList faults;
    if (layout.value(u"sw"_s).toDouble() > width || layout.value(u"sh"_s).toDouble() > height)
        faults << u"the page scrolls: %1 x %2 in %3 x %4"_s.arg(layout.value(u"sw"_s).toDouble())
                      .arg(layout.value(u"sh"_s).toDouble())
                      .arg(width)
                      .arg(height);
    const TBox screen{0, 0, width, height};
    const QStringList names = parts.keys();
    for (const QString& name : names) {
        const TBox box = BoxOf(parts.value(name).toObject().value(u"box"_s));
        const TBox text = BoxOf(parts.value(name).toObject().value(u"text"_s));
        if (box.Empty() || !box.Within(screen))
            faults << name + u" is not whole on the screen"_s;
        // Across only: a text's box is as tall as its font's ascent and descent, taller than the
        // digits themselves on a line of their height.
        if (!text.Empty() && (text.Left < box.Left - 0.5 || text.Right > box.Right + 0.5))
            faults << name + u"'s text is wider than it"_s;
        for (const QString& other : names) {
            if (other > name && box.Overlaps(BoxOf(parts.value(other).toObject().value(u"box"_s))))
                faults << name + u" and "_s + other + u" overlap"_s;
        }
    }
    if (!faults.isEmpty())
        faults << QString::fromUtf8(QJsonDocument(layout).toJson(QJsonDocument::Compact));
    return faults.join(u"; "_s);
}

} // namespace

class TestVarduleRemoteE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aPhoneRunsALesson();

private:
    TCall Vardule(const QStringList& arguments);
    // The time the strip shows now, read straight from the X server; -1 when none.
    int Strip() const
    {
        const QImage picture =
            QGuiApplication::primaryScreen()
                ->grabWindow(0, FDisplay.x(), FDisplay.y(), FDisplay.width(), FDisplay.height())
                .toImage();
        return ShownSeconds(picture);
    }
    QString Page() { return FBrowser.Text(u"#shown"_s); }

    std::unique_ptr<TVarduleUnderTest> FVardule;
    TWebDriver FBrowser;
    TWebDriver FSideways; // the same phone held sideways
    QRect FDisplay;
};

void TestVarduleRemoteE2E::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the test X server (ctest starts it)");
    const QString failed = FBrowser.Start(PhoneWidth, PhoneHeight);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString sideways = FSideways.Start(PhoneHeight, PhoneWidth);
    QVERIFY2(sideways.isEmpty(), qPrintable(sideways));
}

TCall TestVarduleRemoteE2E::Vardule(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, FVardule->ConfigHome());
    return CallVardule(arguments, environment);
}

void TestVarduleRemoteE2E::aPhoneRunsALesson()
{
    FVardule = std::make_unique<TVarduleUnderTest>();
    QVERIFY(FVardule->IsValid());
    QVERIFY(FVardule->Store(
        "TotalTime=300\nTypeInc=1\nEndFlash=0\nRemoteAddress=127.0.0.1\nRemotePort=0\n"));
    QVERIFY(FVardule->Start());
    QVERIFY2(!WaitForWindow(MainTitle).isEmpty(),
             QByteArray(WithOutcome("no main window", FVardule->Process()) + NamedWindows())
                 .constData());

    // The remote on from the command line: the stopwatch opens, the address is printed whole.
    const TCall on = Vardule({u"--remote"_s});
    QCOMPARE(on.Status, 0);
    static const QRegularExpression address(
        u"^http://127\\.0\\.0\\.1:(\\d+)/\\?t=([A-Za-z0-9_-]{24})\\n$"_s);
    const QRegularExpressionMatch match = address.match(on.Out);
    QVERIFY2(match.hasMatch(), qPrintable(on.Out + on.Err));
    const QUrl page(on.Out.trimmed());
    const quint16 port = quint16(match.captured(1).toUInt());
    const QString display = WaitForWindow(DisplayTitle);
    QVERIFY(!display.isEmpty());
    FDisplay = Geometry(display);
    QCOMPARE(Vardule({u"--status"_s}).Out, u"ready 00:05:00\n"_s);

    // The phone opens the page: the time and the phase, live.
    QVERIFY(FBrowser.Open(page));
    QTRY_COMPARE(FBrowser.Text(u"#phase"_s), u"Prêt"_s);
    QCOMPARE(Page(), u"00:05:00"_s);
    QCOMPARE(FBrowser.Text(u"#run"_s), u"Lancer"_s);

    // Run from the phone: the strip counts.
    QVERIFY(FBrowser.Click(u"#run"_s));
    QElapsedTimer sinceRun;
    sinceRun.start();
    QTRY_VERIFY(Vardule({u"--status"_s}).Out.startsWith(u"running "_s));
    QTRY_VERIFY_WITH_TIMEOUT(Strip() < 300 && Strip() > 0, 5000);
    QTRY_COMPARE(FBrowser.Text(u"#run"_s), u"Pause"_s);

    // +1 min from the phone: the strip jumps a minute.
    const int before = Strip();
    QVERIFY(FBrowser.Click(u"button[value=plus]"_s));
    QTRY_VERIFY_WITH_TIMEOUT(Strip() >= before + 55, 5000);
    QTRY_COMPARE(Page(), ShownTextOf(Strip()));

    // The page against the strip, second by second: when each time first appears on each.
    FBrowser.Execute(u"window.seen={};"
                     u"new MutationObserver(function(){"
                     u"var t=document.getElementById('shown').textContent;"
                     u"if(!(t in window.seen))window.seen[t]=Date.now();})"
                     u".observe(document.getElementById('shown'),"
                     u"{childList:true,characterData:true,subtree:true});"_s);
    QHash<int, qint64> onStrip;
    int last = Strip();
    QElapsedTimer watching;
    watching.start();
    while (watching.elapsed() < 8000) {
        const int now = Strip();
        if (now != last && now > 0) {
            onStrip.insert(now, QDateTime::currentMSecsSinceEpoch());
            last = now;
        }
        QTest::qWait(5);
    }
    const QJsonObject onPage = FBrowser.Execute(u"return window.seen;"_s).toObject();
    QList<qint64> delays;
    for (auto it = onStrip.constBegin(); it != onStrip.constEnd(); ++it) {
        const QJsonValue seen = onPage.value(ShownTextOf(it.key()));
        if (seen.isDouble())
            delays << qint64(seen.toDouble()) - it.value();
    }
    std::sort(delays.begin(), delays.end());
    QVERIFY2(delays.size() >= 5, qPrintable(u"%1 seconds seen on both"_s.arg(delays.size())));
    QString figures;
    for (const qint64 d : delays)
        figures += QString::number(d) + u" ms "_s;
    qInfo("the page behind the strip: %s", qPrintable(figures));
    // Within the bound either way: the page may even be ahead, as the strip is drawn after the
    // time is told.
    QVERIFY2(delays.first() >= -MaxPageDelayMs && delays.last() <= MaxPageDelayMs,
             qPrintable(figures));

    // Held upright and sideways, the whole page is on the screen, each part apart: nothing to
    // scroll to, nothing over anything else. A picture of each, for a person to look at.
    const QString upright = LayoutFault(FBrowser);
    QVERIFY2(upright.isEmpty(), qPrintable(u"upright: "_s + upright));
    FBrowser.Screenshot().save(QStringLiteral(VARDULE_SHOTS) + u"/remote-phone.png"_s);
    QVERIFY(FSideways.Open(page));
    QTRY_COMPARE(FSideways.Text(u"#run"_s), u"Pause"_s);
    const QString sideways = LayoutFault(FSideways);
    QVERIFY2(sideways.isEmpty(), qPrintable(u"sideways: "_s + sideways));
    FSideways.Screenshot().save(QStringLiteral(VARDULE_SHOTS) + u"/remote-phone-sideways.png"_s);

    // What a pupil on the network might try: each is refused, the run goes on exact.
    const auto runExact = [&] {
        const QString status = Vardule({u"--status"_s}).Out;
        return FVardule->Process().state() == QProcess::Running &&
               status.startsWith(u"running "_s) && Strip() > 0;
    };
    const QByteArray host = "Host: 127.0.0.1\r\n"_ba;
    QCOMPARE(RawStatus(port, "GET /?t=AAAAAAAAAAAAAAAAAAAAAAAA HTTP/1.1\r\n"_ba + host + "\r\n"_ba),
             403);
    QCOMPARE(RawStatus(port, "POST /cmd?t="_ba + match.captured(2).toLatin1() + " HTTP/1.1\r\n"_ba +
                                 host + "Content-Length: 10000000\r\n\r\n"_ba +
                                 QByteArray(1 << 20, 'x')),
             413);
    // A thousand in a row, with the token even: the pace holds them, each answered at once.
    QMap<int, int> statuses;
    const QByteArray pageRequest =
        "GET /?t="_ba + match.captured(2).toLatin1() + " HTTP/1.1\r\n"_ba + host + "\r\n"_ba;
    for (int i = 0; i < 1000; ++i)
        ++statuses[RawStatus(port, pageRequest)];
    QVERIFY2(statuses.value(200) + statuses.value(429) == 1000 && statuses.value(429) > 0,
             qPrintable(u"200: %1, 429: %2"_s.arg(statuses.value(200)).arg(statuses.value(429))));
    QVERIFY(runExact());
    QWebSocket garbage;
    QUrl live = page;
    live.setScheme(u"ws"_s);
    live.setPath(u"/live"_s);
    bool opened = false;
    bool closed = false;
    connect(&garbage, &QWebSocket::connected, this, [&opened] { opened = true; });
    connect(&garbage, &QWebSocket::disconnected, this, [&closed] { closed = true; });
    // The thousand requests have spent this address's pace, and its last connections may not be
    // closed yet: as any client told "Retry-After: 1", the live channel is asked again a second
    // later, a few times at most.
    for (int attempt = 0; attempt < 10; ++attempt) {
        closed = false;
        garbage.open(live);
        if (QTest::qWaitFor([&] { return opened || closed; }, 5000) && opened)
            break;
        QTest::qWait(1000);
    }
    QVERIFY2(opened,
             qPrintable(u"the live channel was refused for ten seconds after the flood: "_s +
                        garbage.errorString()));
    QCOMPARE(garbage.state(), QAbstractSocket::ConnectedState);
    garbage.sendBinaryMessage(QByteArray(100, '\xff'));
    QTRY_VERIFY(closed);
    QVERIFY(runExact());
    // The run counted all along: what the strip shows is the total less the time since Run.
    const int expected = 300 + 60 - int(sinceRun.elapsed() / 1000);
    QVERIFY2(qAbs(Strip() - expected) <= 2,
             qPrintable(u"strip %1, expected %2"_s.arg(Strip()).arg(expected)));
    qInfo("1000 requests: %d pages, %d held by the pace", statuses.value(200), statuses.value(429));

    // The stopwatch closed: the remote goes with it, nothing listens any more.
    QCOMPARE(Vardule({u"--quit-stopwatch"_s}).Status, 0);
    QTRY_COMPARE(RawStatus(port, "GET / HTTP/1.1\r\n"_ba + host + "\r\n"_ba, 1000), 0);
    QTRY_COMPARE(FBrowser.Text(u"#msg"_s), u"Connexion perdue, nouvel essai…"_s);
    Keys(WaitForWindow(MainTitle), {u"Escape"_s});
    QCOMPARE(FVardule->Finish(), 0);
}

QTEST_MAIN(TestVarduleRemoteE2E)
#include "tst_vardule_remote_e2e.moc"

// The real Vardule on the real X server, started with an empty configuration folder and driven
// as a person would with xdotool: where its windows open, a whole count-down, closing and
// saving, the next start, and a settings file that cannot be read.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Runs a tool to its end and returns what it wrote; an empty answer when it failed.
QByteArray Run(const QString& program, const QStringList& arguments, bool quiet = false)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not finish", qPrintable(program));
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (!quiet)
            qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(u' ')),
                     process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

QByteArray Xdotool(const QStringList& arguments, bool quiet = false)
{
    return Run(u"xdotool"_s, arguments, quiet);
}

// The visible window whose whole title is `title`, waiting up to `timeoutMs` for it; empty
// when none shows.
QString WaitForWindow(const QString& title, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    const QString pattern = u'^' + QRegularExpression::escape(title) + u'$';
    while (clock.elapsed() < timeoutMs) {
        const QByteArray found =
            Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, pattern}, true);
        const QList<QByteArray> ids = found.trimmed().split('\n');
        if (!ids.constFirst().isEmpty())
            return QString::fromLatin1(ids.constLast());
        QThread::msleep(50);
    }
    return {};
}

bool WaitUntilGone(const QString& window, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QByteArray state = Run(u"xwininfo"_s, {u"-id"_s, window}, true);
        if (!state.contains("IsViewable"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QRect Geometry(const QString& window)
{
    const QByteArray shell = Xdotool({u"getwindowgeometry"_s, u"--shell"_s, window});
    QRect rect;
    for (const QByteArray& line : shell.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair.at(1).toInt();
        if (pair.at(0) == "X")
            rect.moveLeft(value);
        else if (pair.at(0) == "Y")
            rect.moveTop(value);
        else if (pair.at(0) == "WIDTH")
            rect.setWidth(value);
        else if (pair.at(0) == "HEIGHT")
            rect.setHeight(value);
    }
    return rect;
}

void Click(const QString& window, int x, int y)
{
    Xdotool({u"mousemove"_s, u"--window"_s, window, QString::number(x), QString::number(y),
             u"click"_s, u"1"_s});
    QThread::msleep(150);
}

// Types keys into a window. A key that closes the window fails the release sent after it, so
// the outcome is checked by what the window does, not by xdotool's status.
void Keys(const QString& window, const QStringList& keys)
{
    QStringList arguments{u"key"_s, u"--window"_s, window, u"--delay"_s, u"60"_s};
    Xdotool(arguments + keys, true);
    QThread::msleep(150);
}

// A shot of the whole screen, kept in the build folder to look at, and returned.
QImage Screenshot(const QString& name)
{
    const QString path = QStringLiteral(VARDULE_SHOTS) + u"/vardule-"_s + name + u".png"_s;
    Run(u"import"_s, {u"-window"_s, u"root"_s, path});
    return QImage(path);
}

// Spots of the main window's client area, as its controls are laid out.
constexpr QPoint BtnShowChrono{25 + 52, 240 + 13};
constexpr QPoint BtnClose{160 + 50, 240 + 13};
constexpr QPoint Combosens{20 + 2 + 5 + 95 + 45, 75 + 2 + 4 + 18 + 10};
constexpr QPoint SpinCmin{20 + 2 + 5 + 78 + 14, 75 + 2 + 60 + 13 + 11};
constexpr QPoint SpinCsec{20 + 2 + 5 + 158 + 14, 75 + 2 + 60 + 13 + 11};
// Spots of the run bar's client area.
constexpr QPoint BtnRun{19, 19};
constexpr QPoint BtnQuit{120 + 19, 19};

} // namespace

class TstVarduleE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartCloseAndStartAgain();
    void threeSecondCountDown();
    void unreadableSettingsStopTheStart();

private:
    QString KeyFile() const { return FConfig->path() + u"/Norvane/Vardule/4.conf"_s; }
    void Start();
    // Waits for the program to end; its exit status.
    int Finish();

    std::unique_ptr<QTemporaryDir> FConfig;
    std::unique_ptr<QProcess> FVardule;
    std::unique_ptr<QProcess> FHolder; // an X client kept open while Vardule connects
};

void TstVarduleE2E::init()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the test X server (scripts/test or scripts/services.sh)");
    FConfig = std::make_unique<QTemporaryDir>();
    QVERIFY(FConfig->isValid());
}

void TstVarduleE2E::cleanup()
{
    if (FVardule && FVardule->state() != QProcess::NotRunning) {
        FVardule->kill();
        FVardule->waitForFinished();
    }
    FVardule.reset();
    if (FHolder) {
        FHolder->kill();
        FHolder->waitForFinished();
    }
    FHolder.reset();
}

void TstVarduleE2E::Start()
{
    // Xvfb resets whenever its last client leaves (the Vardule that just ended, an xdotool
    // call) and refuses connections while it does: a client held open across the start keeps
    // the server up while Vardule connects.
    FHolder = std::make_unique<QProcess>();
    FHolder->start(u"xdotool"_s, {u"sleep"_s, u"5"_s});
    QVERIFY(FHolder->waitForStarted());
    QTRY_VERIFY(!Xdotool({u"getmouselocation"_s}, true).isEmpty());
    // A key whose release was lost (the window closed on its press) stays down and repeats
    // into the next window, closing an error box at once.
    Xdotool({u"keyup"_s, u"Return"_s, u"Escape"_s}, true);

    FVardule = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, FConfig->path());
    environment.remove(u"QT_QPA_PLATFORM"_s);
    FVardule->setProcessEnvironment(environment);
    FVardule->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FVardule->start(QStringLiteral(VARDULE_BINARY), QStringList());
    QVERIFY(FVardule->waitForStarted());
}

int TstVarduleE2E::Finish()
{
    if (!FVardule->waitForFinished(15000))
        return -1;
    return FVardule->exitStatus() == QProcess::NormalExit ? FVardule->exitCode() : -1;
}

void TstVarduleE2E::firstStartCloseAndStartAgain()
{
    Start();
    QString main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY2(!main.isEmpty(), "the main window did not show");
    QCOMPARE(Geometry(main), QRect(393, 123, 287, 273));
    Screenshot(u"main"_s);

    // Moved elsewhere by the teacher, then closed with "Fermer".
    Xdotool({u"windowmove"_s, main, u"120"_s, u"200"_s});
    QTRY_COMPARE(Geometry(main).topLeft(), QPoint(120, 200));
    Click(main, BtnClose.x(), BtnClose.y());
    QCOMPARE(Finish(), 0);

    QSettings stored(KeyFile(), QSettings::IniFormat);
    const QStringList expected{u"BeepActive"_s,           u"FinalBeepPath"_s,  u"InterBeepTime"_s,
                               u"IntermediateBeepPath"_s, u"MainWindow"_s,     u"TotalTime"_s,
                               u"TypeBeepSound"_s,        u"TypeFinalSound"_s, u"TypeInc"_s,
                               u"UserScreenSize"_s};
    QStringList keys = stored.allKeys();
    keys.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(stored.value(u"TotalTime"_s).toInt(), 300);
    QCOMPARE(stored.value(u"InterBeepTime"_s).toInt(), 30);
    const QByteArray place = stored.value(u"MainWindow"_s).toByteArray();
    QCOMPARE(place.size(), 44);
    QCOMPARE(place.mid(1, 10), QByteArray("MainWindow"));

    // The next start opens where the window was left.
    Start();
    main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY(!main.isEmpty());
    QCOMPARE(Geometry(main).topLeft(), QPoint(120, 200));
    Keys(main, {u"Escape"_s});
    QCOMPARE(Finish(), 0);
}

void TstVarduleE2E::threeSecondCountDown()
{
    Start();
    const QString main = WaitForWindow(u"Vardule 4.2"_s);
    QVERIFY(!main.isEmpty());

    // Counting down from 0 h 00 min 03 s.
    Click(main, Combosens.x(), Combosens.y());
    Keys(main, {u"Down"_s, u"Return"_s});
    Click(main, SpinCmin.x(), SpinCmin.y());
    Keys(main, {u"ctrl+a"_s, u"0"_s});
    Click(main, SpinCsec.x(), SpinCsec.y());
    Keys(main, {u"ctrl+a"_s, u"3"_s, u"Tab"_s});
    Screenshot(u"main-3s"_s);

    Click(main, BtnShowChrono.x(), BtnShowChrono.y());
    const QString bar = WaitForWindow(u"Vardule 4.2 - Dialogue de visualisation"_s);
    QVERIFY2(!bar.isEmpty(), "the run bar did not show");
    const QString display = WaitForWindow(u"WatchChrono"_s);
    QVERIFY2(!display.isEmpty(), "the display did not show");
    QVERIFY(WaitUntilGone(main));
    const QRect shown = Geometry(display);
    QCOMPARE(shown.topLeft(), QPoint(0, 0));
    QCOMPARE(Geometry(bar).topLeft(), QPoint(0, shown.height()));
    QThread::msleep(300);
    const QImage before = Screenshot(u"display-ready"_s).copy(shown);

    QElapsedTimer clock;
    clock.start();
    Click(bar, BtnRun.x(), BtnRun.y());
    QThread::msleep(1700);
    const QImage running = Screenshot(u"display-running"_s).copy(shown);
    QVERIFY2(running != before, "the display did not change while running");

    const QString box = WaitForWindow(u"Information"_s, 10000);
    QVERIFY2(!box.isEmpty(), "no end-of-run box");
    const qint64 runMs = clock.elapsed();
    qInfo("end of run box after %lld ms", runMs);
    QVERIFY2(runMs >= 2500, "the count-down ended too soon for 3 seconds in real time");
    Screenshot(u"end-of-run"_s);
    Keys(box, {u"Return"_s});
    QVERIFY(WaitUntilGone(box));
    QThread::msleep(300);
    const QImage after = Screenshot(u"display-again"_s).copy(shown);
    QVERIFY2(after == before, "the display does not show the start picture again");

    Click(bar, BtnQuit.x(), BtnQuit.y());
    QVERIFY(WaitUntilGone(bar));
    QVERIFY(WaitUntilGone(display));
    QVERIFY(!WaitForWindow(u"Vardule 4.2"_s).isEmpty());
    Keys(main, {u"Escape"_s});
    QCOMPARE(Finish(), 0);

    QSettings stored(KeyFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(u"TotalTime"_s).toInt(), 3);
    QCOMPARE(stored.value(u"TypeInc"_s).toInt(), 1);
}

void TstVarduleE2E::unreadableSettingsStopTheStart()
{
    QVERIFY(QDir().mkpath(QFileInfo(KeyFile()).path()));
    QFile file(KeyFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nTotalTime=abc\n");
    file.close();

    Start();
    const QString box = WaitForWindow(u"Vardule"_s);
    QVERIFY2(!box.isEmpty(), "no error box");
    Screenshot(u"settings-error"_s);
    QVERIFY(WaitForWindow(u"Vardule 4.2"_s, 300).isEmpty());
    Keys(box, {u"Return"_s});
    const int status = Finish();
    QVERIFY2(status != 0 && status != -1, qPrintable(QString::number(status)));
}

QTEST_GUILESS_MAIN(TstVarduleE2E)
#include "tst_vardule_e2e.moc"

// The real Vardule on the real X server, under a window manager, for what it keeps between
// runs: a damaged settings file is refused and left as it is, a second start brings the running
// Vardule to the front instead of writing the same file, a Vardule that was killed does not stop
// the next one from starting, and the end of the session (SIGTERM, SIGHUP, SIGINT) saves what
// closing saves, into a file that a kill during that save leaves whole.
#include "DesktopTool.h"
#include "SettingsFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The visible windows whose whole title is `title`, as X window numbers.
QList<qulonglong> Windows(const QString& title)
{
    const QString pattern = u'^' + QRegularExpression::escape(title) + u'$';
    QList<qulonglong> ids;
    const QByteArray found = Run(
        u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, pattern}, TToolFailure::Quiet);
    for (const QByteArray& id : found.trimmed().split('\n')) {
        if (!id.isEmpty())
            ids.append(id.toULongLong());
    }
    return ids;
}

// How long a window of the program may take to show.
constexpr int WindowWaitMs = 15000;

// The window titled `title` as an X window number, 0 when none shows in time.
qulonglong WindowNumber(const QString& title)
{
    return WaitForWindow(title, WindowWaitMs).toULongLong();
}

bool IsViewable(qulonglong window)
{
    return Run(u"xwininfo"_s, {u"-id"_s, QString::number(window)}, TToolFailure::Quiet)
        .contains("IsViewable");
}

// A window number from an xprop answer such as "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x..".
qulonglong RootWindowProperty(const char* name)
{
    const QByteArray answer = Run(u"xprop"_s, {u"-root"_s, QString::fromLatin1(name)});
    const qsizetype hash = answer.indexOf('#');
    if (hash < 0)
        return 0;
    return answer.mid(hash + 1).trimmed().split(',').constFirst().toULongLong(nullptr, 16);
}

// Whether a window manager runs: the window it names on the root window exists and names
// itself (the root's mark stays behind when a window manager has ended).
bool WindowManagerRuns()
{
    const qulonglong check = RootWindowProperty("_NET_SUPPORTING_WM_CHECK");
    if (check == 0)
        return false;
    const QByteArray answer =
        Run(u"xprop"_s, {u"-id"_s, QString::number(check), u"_NET_SUPPORTING_WM_CHECK"_s});
    return answer.contains('#');
}

// Whether a window number read from the root window names the given window.
bool SameWindow(qulonglong a, qulonglong b)
{
    return a != 0 && a == b;
}

// Types a key into a window as the teacher would: the window gets the focus first.
void PressKey(qulonglong window, const QString& key)
{
    const QString id = QString::number(window);
    Run(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, id});
    Run(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, key});
}

// The settings the end-of-session tests start from: 5 minutes, counted down.
const QByteArray CountdownFile = QByteArrayLiteral("[General]\nTotalTime=300\nTypeInc=1\n");

QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TstVarduleSettingsE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void damagedFileIsRefusedUntouched_data();
    void damagedFileIsRefusedUntouched();
    void secondStartBringsTheFirstToTheFront_data();
    void secondStartBringsTheFirstToTheFront();
    void killedVarduleDoesNotBlockTheNext();
    void lockedDownHomeRunsAndSaysSoOnce();
    void endOfSessionSavesWhatChanged_data();
    void endOfSessionSavesWhatChanged();
    void killDuringTheEndLeavesAWholeFile();

private:
    QString KeyFile() const { return SettingsFileIn(FConfig->path()); }
    std::unique_ptr<QProcess> Start();
    QProcessEnvironment Environment() const;
    // Runs Vardule as a client of the running one (--status, --run...): its exit status and
    // its standard output.
    std::pair<int, QString> Client(const QStringList& arguments) const;
    // Starts Vardule on a count-down of 5 minutes and makes it one hour more, as the teacher
    // does with the Up key in the hours; nullptr when it did not go as planned.
    QProcess* StartAndChangeTotal();
    // The total stored in the settings file, -1 when the file holds none.
    int StoredTotal() const;
    // Waits for a Vardule to end: its exit status, -1 when it did not end or crashed.
    static int Finish(QProcess& vardule);

    std::unique_ptr<QProcess> FWindowManager; // only when the test started it
    std::unique_ptr<QTemporaryDir> FConfig;
    std::unique_ptr<QTemporaryDir> FRuntime;
    std::vector<std::unique_ptr<QProcess>> FStarted;
};

void TstVarduleSettingsE2E::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the test X server (scripts/test or scripts/services.sh)");
    // A teacher's desktop has a window manager: start one when the X server has none.
    if (!WindowManagerRuns()) {
        FWindowManager = std::make_unique<QProcess>();
        FWindowManager->start(u"openbox"_s, {u"--sm-disable"_s});
        QVERIFY(FWindowManager->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(WindowManagerRuns(), 10000);
    }
}

void TstVarduleSettingsE2E::cleanupTestCase()
{
    Run(u"xdotool"_s, {u"keyup"_s, u"Return"_s, u"Escape"_s}); // the server as it was found
    if (FWindowManager) {
        FWindowManager->terminate();
        if (!FWindowManager->waitForFinished(5000))
            FWindowManager->kill();
        FWindowManager->waitForFinished();
    }
}

void TstVarduleSettingsE2E::init()
{
    // A key whose release was lost (sent to a window that closed on its press) stays down and
    // repeats into the next window: release the keys these tests type.
    Run(u"xdotool"_s, {u"keyup"_s, u"Return"_s, u"Escape"_s});
    FConfig = std::make_unique<QTemporaryDir>();
    FRuntime = std::make_unique<QTemporaryDir>(); // private to the user, as a session's is
    QVERIFY(FConfig->isValid() && FRuntime->isValid());
    QVERIFY(QDir().mkpath(QFileInfo(KeyFile()).path()));
}

void TstVarduleSettingsE2E::cleanup()
{
    for (const auto& vardule : FStarted) {
        if (vardule->state() != QProcess::NotRunning) {
            vardule->kill();
            vardule->waitForFinished();
        }
    }
    FStarted.clear();
}

std::unique_ptr<QProcess> TstVarduleSettingsE2E::Start()
{
    auto vardule = std::make_unique<QProcess>();
    vardule->setProcessEnvironment(Environment());
    vardule->start(QStringLiteral(VARDULE_BINARY), QStringList());
    if (!vardule->waitForStarted())
        return nullptr;
    return vardule;
}

QProcessEnvironment TstVarduleSettingsE2E::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, FConfig->path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, FRuntime->path());
    environment.remove(u"QT_QPA_PLATFORM"_s);
    return environment;
}

std::pair<int, QString> TstVarduleSettingsE2E::Client(const QStringList& arguments) const
{
    QProcess client;
    client.setProcessEnvironment(Environment());
    client.start(QStringLiteral(VARDULE_BINARY), arguments);
    if (!client.waitForFinished(15000)) {
        client.kill();
        client.waitForFinished();
        return {-1, QString()};
    }
    return {client.exitCode(), QString::fromUtf8(client.readAllStandardOutput())};
}

QProcess* TstVarduleSettingsE2E::StartAndChangeTotal()
{
    QFile file(KeyFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(CountdownFile) < 0)
        return nullptr;
    file.close();
    FStarted.push_back(Start());
    const qulonglong main = WindowNumber(u"Vardule 4.2"_s);
    if (main == 0 || Client({u"--status"_s}).second != u"closed 00:05:00\n"_s)
        return nullptr;
    // Past the counting direction and the beeps' switch to the hours of the total.
    Run(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, QString::number(main)});
    Run(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, u"Tab"_s, u"Tab"_s, u"Up"_s});
    QElapsedTimer clock;
    clock.start();
    while (Client({u"--status"_s}).second != u"closed 01:05:00\n"_s) {
        if (clock.elapsed() > 10000)
            return nullptr;
        QThread::msleep(50);
    }
    return FStarted.back().get();
}

int TstVarduleSettingsE2E::StoredTotal() const
{
    QFile file(KeyFile());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression total(u"^TotalTime=(\\d+)\r?$"_s,
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = total.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int TstVarduleSettingsE2E::Finish(QProcess& vardule)
{
    if (!vardule.waitForFinished(15000))
        return -1;
    return vardule.exitStatus() == QProcess::NormalExit ? vardule.exitCode() : -1;
}

void TstVarduleSettingsE2E::damagedFileIsRefusedUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // %1 the file
    const QString unreadable = u"Echec à la lecture du fichier de réglages '%1' : "_s;
    // A wrong value names the file and what to do, as a wrong file does.
    const QString wrongPath = unreadable + u"type de données incorrect pour 'FinalBeepPath'. Le "
                                           u"fichier est laissé tel quel : corrigez-le ou "
                                           u"supprimez-le pour repartir des réglages par défaut."_s;
    const QString wrongText = unreadable + u"la valeur 'FinalBeepPath' n'est pas un texte d'une "
                                           u"seule ligne."_s;
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : QByteArray("[General]\r\nTotalTime=420\r\nTypeInc=1\r\n"))
        utf16.append(c).append('\0');
    QByteArray random(10 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(2024).fillRange(reinterpret_cast<quint32*>(random.data()),
                                     random.size() / int(sizeof(quint32)));
    QTest::newRow("UTF-16") << u"file"_s << utf16 << unreadable;
    QTest::newRow("binary") << u"file"_s
                            << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\0\0\0",
                                          12)
                            << unreadable;
    QTest::newRow("10 MB random") << u"file"_s << random << unreadable;
    QTest::newRow("pipe") << u"pipe"_s << QByteArray() << unreadable;
    QTest::newRow("folder") << u"folder"_s << QByteArray() << unreadable;
    QTest::newRow("unterminated quote")
        << u"file"_s << QByteArray("[General]\nFinalBeepPath=\"/tmp/a b.wav\nTotalTime=420\n")
        << wrongPath;
    QTest::newRow("control characters")
        << u"file"_s
        << QByteArray("[General]\nTotalTime=420\nFinalBeepPath=/tmp/a\x07\x1b[2J.wav\n")
        << wrongText;
}

void TstVarduleSettingsE2E::damagedFileIsRefusedUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString file = KeyFile();
    if (kind == u"pipe"_s) {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir().mkpath(file));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    FStarted.push_back(Start());
    QProcess& vardule = *FStarted.back();
    const qulonglong box = WindowNumber(u"Vardule"_s);
    if (box == 0) {
        vardule.kill();
        vardule.waitForFinished();
        QFAIL(qPrintable(u"no error box; Vardule said: "_s +
                         QString::fromUtf8(vardule.readAllStandardError())));
    }
    QVERIFY(Windows(u"Vardule 4.2"_s).isEmpty());
    PressKey(box, u"Return"_s);
    QCOMPARE(Finish(vardule), 1);
    const QString said = QString::fromUtf8(vardule.readAllStandardError());
    QVERIFY2(said.contains(QString(message).replace(u"%1"_s, file)), qPrintable(said));

    const QFileInfo after(file);
    if (kind == u"pipe"_s)
        QVERIFY(after.exists() && !after.isFile() && !after.isDir());
    else if (kind == u"folder"_s)
        QVERIFY(after.isDir());
    else
        QCOMPARE(Digest(file), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    QCOMPARE(QDir(after.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{u"4.conf"_s});
}

void TstVarduleSettingsE2E::secondStartBringsTheFirstToTheFront_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::newRow("minimized") << true;
    QTest::newRow("under another window") << false;
}

void TstVarduleSettingsE2E::secondStartBringsTheFirstToTheFront()
{
    QFETCH(bool, minimized);
    FStarted.push_back(Start());
    QProcess& first = *FStarted.back();
    const qulonglong main = WindowNumber(u"Vardule 4.2"_s);
    QVERIFY2(main != 0, "the main window did not show");
    const QByteArray stored = Digest(KeyFile());
    QVERIFY(!stored.isEmpty());

    std::unique_ptr<QProcess> cover;
    if (minimized) {
        Run(u"xdotool"_s, {u"windowminimize"_s, QString::number(main)});
        QTRY_VERIFY_WITH_TIMEOUT(!IsViewable(main), 5000);
    } else {
        cover = std::make_unique<QProcess>();
        cover->start(u"xmessage"_s, {u"-geometry"_s, u"600x500+300+50"_s, u"-title"_s,
                                     u"Autre fenetre"_s, u"Une autre application"_s});
        const qulonglong other = WindowNumber(u"Autre fenetre"_s);
        QVERIFY(other != 0);
        Run(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, QString::number(other)});
        QTRY_VERIFY_WITH_TIMEOUT(SameWindow(RootWindowProperty("_NET_ACTIVE_WINDOW"), other), 5000);
    }

    // The teacher starts Vardule again: the running one comes to the front, the second ends.
    FStarted.push_back(Start());
    QProcess& second = *FStarted.back();
    QCOMPARE(Finish(second), 0);
    QTRY_VERIFY_WITH_TIMEOUT(IsViewable(main), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(SameWindow(RootWindowProperty("_NET_ACTIVE_WINDOW"), main), 5000);
    QCOMPARE(Windows(u"Vardule 4.2"_s).size(), 1);
    QCOMPARE(Digest(KeyFile()), stored); // the second start wrote nothing
    QCOMPARE(first.state(), QProcess::Running);

    if (cover) {
        cover->kill();
        cover->waitForFinished();
    }
    PressKey(main, u"Escape"_s);
    QCOMPARE(Finish(first), 0);
}

void TstVarduleSettingsE2E::killedVarduleDoesNotBlockTheNext()
{
    FStarted.push_back(Start());
    QProcess& killed = *FStarted.back();
    QVERIFY(WindowNumber(u"Vardule 4.2"_s) != 0);
    ::kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished());
    QVERIFY(!QDir(FRuntime->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                 .isEmpty()); // its lock and socket are still there

    FStarted.push_back(Start());
    QProcess& next = *FStarted.back();
    const qulonglong main = WindowNumber(u"Vardule 4.2"_s);
    QVERIFY2(main != 0, "the next start did not open its window");
    PressKey(main, u"Escape"_s);
    QCOMPARE(Finish(next), 0);
}

// The settings folder cannot be made (the place of "Norvane" is taken by a file, as on a home
// that may not be written): Vardule runs all the same, says so once, and closes without asking.
void TstVarduleSettingsE2E::lockedDownHomeRunsAndSaysSoOnce()
{
    const QString norvane = FConfig->path() + u"/Norvane"_s;
    QVERIFY(QDir(norvane).removeRecursively());
    QFile blocker(norvane);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    FStarted.push_back(Start());
    QProcess& vardule = *FStarted.back();
    const qulonglong main = WindowNumber(u"Vardule 4.2"_s);
    QVERIFY2(main != 0, "the main window did not show");
    const qulonglong box = WindowNumber(u"Vardule"_s);
    QVERIFY2(box != 0, "no box says that the settings are not kept");
    PressKey(box, u"Return"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Windows(u"Vardule"_s).isEmpty(), 5000);
    QVERIFY(Windows(u"Vardule 4.2"_s).contains(main));

    // Closing neither asks nor fails.
    PressKey(main, u"Escape"_s);
    QCOMPARE(Finish(vardule), 0);
    const QString said = QString::fromUtf8(vardule.readAllStandardError());
    const QString notKept =
        u"Le dossier des réglages '%1/Vardule' ne peut pas être écrit : "_s.arg(norvane);
    QCOMPARE(said.count(notKept), 1);
    QVERIFY2(said.contains(u"ne seront pas enregistrés"_s), qPrintable(said));
    QVERIFY(QFileInfo(norvane).isFile());
}

void TstVarduleSettingsE2E::endOfSessionSavesWhatChanged_data()
{
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<bool>("running");
    // systemd ending the session, a closed terminal, Ctrl+C; and a second SIGTERM sent while
    // the first one's save runs.
    QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << false;
    QTest::newRow("SIGHUP") << QList<int>{SIGHUP} << false;
    QTest::newRow("SIGINT, during a run") << QList<int>{SIGINT} << true;
    QTest::newRow("two SIGTERMs, during a run") << QList<int>{SIGTERM, SIGTERM} << true;
}

void TstVarduleSettingsE2E::endOfSessionSavesWhatChanged()
{
    QFETCH(QList<int>, sent);
    QFETCH(bool, running);
    QProcess* vardule = StartAndChangeTotal();
    QVERIFY2(vardule != nullptr, "the total could not be changed");
    QCOMPARE(StoredTotal(), 300); // changed, not saved yet
    if (running) {
        QCOMPARE(Client({u"--run"_s}).first, 0);
        QTRY_VERIFY_WITH_TIMEOUT(Client({u"--status"_s}).second.startsWith(u"running "_s), 10000);
    }
    for (const int signal : sent)
        ::kill(pid_t(vardule->processId()), signal);
    QCOMPARE(Finish(*vardule), 0);
    QCOMPARE(StoredTotal(), 3900);
    // Nothing else left in the folder: no temporary copy.
    QCOMPARE(QDir(QFileInfo(KeyFile()).path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{u"4.conf"_s});
}

void TstVarduleSettingsE2E::killDuringTheEndLeavesAWholeFile()
{
    // The file a whole save writes, for its keys.
    QProcess* reference = StartAndChangeTotal();
    QVERIFY(reference != nullptr);
    ::kill(pid_t(reference->processId()), SIGTERM);
    QCOMPARE(Finish(*reference), 0);
    const auto keysOf = [](const QByteArray& bytes) {
        QStringList keys;
        for (const QByteArray& line : bytes.split('\n'))
            keys << QString::fromUtf8(line.left(line.indexOf('=')));
        return keys;
    };
    QFile saved(KeyFile());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray wholeSave = saved.readAll();
    saved.close();
    QVERIFY(wholeSave.endsWith('\n'));

    // SIGTERM, then SIGKILL from at once to 30 ms later: anywhere in the save, at times. The
    // file holds the old settings or the new ones, never a part.
    QString outcomes;
    constexpr int Rounds = 10;
    for (int round = 0; round < Rounds; ++round) {
        cleanup();
        QProcess* vardule = StartAndChangeTotal();
        QVERIFY(vardule != nullptr);
        ::kill(pid_t(vardule->processId()), SIGTERM);
        QThread::usleep(static_cast<unsigned long>(round) * 3000);
        ::kill(pid_t(vardule->processId()), SIGKILL);
        vardule->waitForFinished();
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        saved.close();
        // As written before the start, or as Vardule saved it: at start (the settings), or at
        // the end (with the window's place).
        QStringList atStart = keysOf(wholeSave);
        atStart.removeAll(u"MainWindow"_s);
        const QStringList keys = keysOf(bytes);
        const bool whole = bytes == CountdownFile ||
                           (bytes.endsWith('\n') && (keys == keysOf(wholeSave) || keys == atStart));
        const int total = StoredTotal();
        QVERIFY2(whole && (total == 300 || total == 3900), bytes.constData());
        outcomes += total == 3900 ? u'N' : u'o';
    }
    qInfo("after each kill, the old (o) or the new (N) settings: %s", qPrintable(outcomes));
    // The next start reads what the last kill left, and tidies the folder.
    cleanup();
    FStarted.push_back(Start());
    QVERIFY(WindowNumber(u"Vardule 4.2"_s) != 0);
    QCOMPARE(Client({u"--status"_s}).second,
             outcomes.endsWith(u'N') ? u"closed 01:05:00\n"_s : u"closed 00:05:00\n"_s);
    QCOMPARE(QDir(QFileInfo(KeyFile()).path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{u"4.conf"_s});
}

QTEST_GUILESS_MAIN(TstVarduleSettingsE2E)
#include "tst_vardule_settings_e2e.moc"

// The real vavedav on the real X server: two clicks on "Mémoriser", one on "Copier P.P.", and the
// two memorised lines read back from the X clipboard while the program still owns it.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Runs a tool to its end and returns what it wrote; fails the test when it does not succeed.
QByteArray Run(const QString& program, const QStringList& arguments, int timeoutMs = 15000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not finish", qPrintable(program));
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

// A point of the window's client area, as the buttons are laid out.
struct TSpot
{
    int x;
    int y;
};
constexpr TSpot Memorise{392 + 44, 127 + 16};
constexpr TSpot Copy{392 + 44, 167 + 16};
constexpr TSpot Quit{392 + 44, 208 + 16};

} // namespace

class TstVavedavE2E : public QObject
{
    Q_OBJECT

private slots:
    void memoriseTwiceAndCopy();

private:
    void Click(const QString& window, TSpot spot)
    {
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                        window, QString::number(spot.x), QString::number(spot.y),
                                        QStringLiteral("click"), QStringLiteral("1")});
    }
};

void TstVavedavE2E::memoriseTwiceAndCopy()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the test X server (scripts/test or scripts/services.sh)");

    QProcess vavedav;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    vavedav.setProcessEnvironment(environment);
    vavedav.setProcessChannelMode(QProcess::ForwardedChannels);
    vavedav.start(QStringLiteral(VAVEDAV_BINARY), {});
    QVERIFY2(vavedav.waitForStarted(), qPrintable(vavedav.errorString()));
    auto stop = qScopeGuard([&vavedav] {
        if (vavedav.state() != QProcess::NotRunning) {
            vavedav.kill();
            vavedav.waitForFinished();
        }
    });

    const QString window = QString::fromLatin1(
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(vavedav.processId())})
            .split('\n')
            .value(0));
    QVERIFY2(!window.isEmpty(), "vavedav's window did not show");
    QCOMPARE(
        QString::fromUtf8(Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}))
            .chopped(1),
        QStringLiteral("     Heures                   Minutes                  Secondes"));

    QTest::qWait(1200);
    Click(window, Memorise);
    QTest::qWait(700);
    Click(window, Memorise);
    QTest::qWait(200);
    Click(window, Copy);
    QTest::qWait(300);

    const QString copied = QString::fromUtf8(
        Run(QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")}));
    static const QRegularExpression twoLines(
        QStringLiteral("^( *\\d+\\.\\d)\\r\\n( *\\d+\\.\\d)\\r\\n$"));
    const QRegularExpressionMatch match = twoLines.match(copied);
    QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("clipboard: [%1]").arg(copied)));
    QCOMPARE(match.captured(1).size(), 5);
    QCOMPARE(match.captured(2).size(), 5);
    const double first = match.captured(1).toDouble();
    const double second = match.captured(2).toDouble();
    QVERIFY2(first >= 1.0 && second - first >= 0.5 && second < 60.0,
             qPrintable(QStringLiteral("%1 then %2").arg(first).arg(second)));

    Run(QStringLiteral("import"),
        {QStringLiteral("-window"), window, QStringLiteral(VAVEDAV_SCREENSHOT)});

    Click(window, Quit);
    QVERIFY2(vavedav.waitForFinished(15000), "\"Quitter\" did not end the program");
    QCOMPARE(vavedav.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vavedav.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TstVavedavE2E)
#include "tst_vavedav_e2e.moc"

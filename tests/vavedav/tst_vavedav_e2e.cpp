// The real vavedav on the real X server with a window manager: two clicks on "Mémoriser", one on
// "Copier P.P.", and the two memorised lines read back from the X clipboard while the program
// still owns it; the tool-window border the desktop gives it, and its close button.
#include "RunTool.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

// A property of a window as xprop reads it: the text after "NAME = ", empty when it has none.
QString Property(const QString& window, const QString& name)
{
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), window, QStringLiteral("-notype"), name});
    if (!xprop.waitForFinished(15000) || xprop.exitCode() != 0)
        return {};
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const QString separator = name + QStringLiteral(" = ");
    return line.startsWith(separator) ? line.mid(separator.size()) : QString();
}

const QString Caption =
    QStringLiteral("     Heures                   Minutes                  Secondes");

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

class TestVavedavE2E : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void memoriseTwiceAndCopy();
    void toolWindowClosedByItsBorder();

private:
    // Starts vavedav; its window once shown, empty when none shows.
    QString Start();

    std::unique_ptr<QProcess> FVavedav;

    void Click(const QString& window, TSpot spot)
    {
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                        window, QString::number(spot.x), QString::number(spot.y),
                                        QStringLiteral("click"), QStringLiteral("1")});
    }
};

void TestVavedavE2E::init()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs the test X server (ctest starts it)");
}

void TestVavedavE2E::cleanup()
{
    if (FVavedav && FVavedav->state() != QProcess::NotRunning) {
        FVavedav->kill();
        FVavedav->waitForFinished();
    }
    FVavedav.reset();
}

QString TestVavedavE2E::Start()
{
    FVavedav = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    FVavedav->setProcessEnvironment(environment);
    FVavedav->setProcessChannelMode(QProcess::ForwardedChannels);
    FVavedav->start(QStringLiteral(VAVEDAV_BINARY), {});
    if (!FVavedav->waitForStarted())
        return {};
    return QString::fromLatin1(
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(FVavedav->processId())})
            .split('\n')
            .value(0));
}

void TestVavedavE2E::memoriseTwiceAndCopy()
{
    const QString window = Start();
    QVERIFY2(!window.isEmpty(), "vavedav's window did not show");
    QProcess& vavedav = *FVavedav;
    QCOMPARE(Property(window, QStringLiteral("_NET_WM_NAME")), u'"' + Caption + u'"');

    // The clock runs for a second and more before the first line, and half a second and more
    // between the two: the times they read are checked against that.
    QTest::qWait(1200);
    Click(window, Memorise);
    QTest::qWait(700);
    Click(window, Memorise);
    Click(window, Copy);

    // The log reaches the clipboard once vavedav has handled the clicks.
    static const QRegularExpression twoLines(
        QStringLiteral("^( *\\d+\\.\\d)\\r\\n( *\\d+\\.\\d)\\r\\n$"));
    QString copied;
    QRegularExpressionMatch match;
    const bool matched = QTest::qWaitFor([&] {
        copied = QString::fromUtf8(
            Run(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")},
                TToolFailure::Quiet));
        match = twoLines.match(copied);
        return match.hasMatch();
    });
    QVERIFY2(matched, qPrintable(QStringLiteral("clipboard: [%1]").arg(copied)));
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

void TestVavedavE2E::toolWindowClosedByItsBorder()
{
    const QString window = Start();
    QVERIFY2(!window.isEmpty(), "vavedav's window did not show");

    // A small caption with a close button only, above the other windows: a utility window
    // whose frame has no minimise or maximise button and which cannot be resized or maximised.
    // (openbox keeps "minimise" in its window menu, whatever the window asks.)
    QCOMPARE(Property(window, QStringLiteral("_NET_WM_WINDOW_TYPE")).section(u',', 0, 0),
             QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY"));
    const QStringList motif = Property(window, QStringLiteral("_MOTIF_WM_HINTS")).split(u',');
    QCOMPARE(motif.size(), 5);
    const uint decorations = motif.at(2).trimmed().toUInt(nullptr, 16);
    constexpr uint MinimiseButton = 0x20;
    constexpr uint MaximiseButton = 0x40;
    QCOMPARE(decorations & (MinimiseButton | MaximiseButton), 0u);
    const QStringList actions =
        Property(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")).split(QStringLiteral(", "));
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")),
             qPrintable(actions.join(u' ')));
    for (const char* refused :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(refused)), refused);
    QVERIFY(Property(window, QStringLiteral("_NET_WM_STATE"))
                .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

    // The border's close, as the window manager does it (Alt+F4), ends the program.
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    QVERIFY2(FVavedav->waitForFinished(15000), "closing the window did not end the program");
    QCOMPARE(FVavedav->exitStatus(), QProcess::NormalExit);
    QCOMPARE(FVavedav->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestVavedavE2E)
#include "tst_vavedav_e2e.moc"

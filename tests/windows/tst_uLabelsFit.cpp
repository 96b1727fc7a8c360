// Every label and button text of every Vardule window shows whole in the fonts the package
// installs (Liberation, which fontconfig gives for Arial and MS Sans Serif): with the longest
// texts the settings can give (a run of 24 h 59 min 59 s, beeps every 24 h 59 min 59 s).
#include "LabelsFit.h"
#include "UMain.h"
#include "WindowsFixture.h"
#include "uChronoMessages.h"
#include "uNavigChrono.h"
#include "uOptionsScreen.h"
#include "uVarduleApp.h"

#include <QTest>

class TestLabelsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontsAreTheInstalledOnes();
    void mainWindow();
    void optionsWindow();
    void runBar_data();
    void runBar();
};

namespace {
// The longest run and interval the main window lets the teacher choose.
const QString LongestRun = u"TotalTime=89999\nInterBeepTime=89999\n"_s;
} // namespace

void TestLabelsFit::fontsAreTheInstalledOnes()
{
    TConfigFixture config;
    TMain main(*Config);
    QCOMPARE(QFontInfo(main.font()).family(), u"Liberation Sans"_s);
}

void TestLabelsFit::mainWindow()
{
    TConfigFixture config(LongestRun);
    TMain main(*Config);
    main.show();
    const QStringList clipped = ClippedTexts(main);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
}

void TestLabelsFit::optionsWindow()
{
    TConfigFixture config(LongestRun);
    TMain main(*Config);
    main.show();
    TOptionsScreen options(*Config, &main);
    options.show();
    const QStringList clipped = ClippedTexts(options);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
}

void TestLabelsFit::runBar_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("phase"); // the engine's last word to the bar; -1: none yet
    QTest::newRow("beeps off") << LongestRun + u"BeepActive=0\n"_s << -1;
    QTest::newRow("beeps on") << LongestRun + u"BeepActive=1\n"_s << -1;
    QTest::newRow("counting the overtime")
        << LongestRun + u"EndMode=1\n"_s << int(TRunPhase::Overtime);
    QTest::newRow("the overtime count full")
        << LongestRun + u"EndMode=1\n"_s << int(TRunPhase::OvertimeFull);
}

void TestLabelsFit::runBar()
{
    QFETCH(QString, stored);
    QFETCH(int, phase);
    TConfigFixture config(stored + u"UserScreenSize=0\n"_s);
    TMain main(*Config);
    main.show();
    TNavigChrono bar(RunBarSettingsOf(*Config), &main);
    bar.show();
    if (phase >= 0) {
        PostChronoMessage(&bar, WM_CHRONO_BARPHASE, TPhaseReached{TRunPhase(phase)});
        QCoreApplication::sendPostedEvents(&bar);
        QCOMPARE(int(bar.Phase()), phase);
    }
    const QStringList clipped = ClippedTexts(bar);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    bar.close();
}

int main(int argc, char** argv)
{
    TVarduleApp app(argc, argv);
    TestLabelsFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uLabelsFit.moc"

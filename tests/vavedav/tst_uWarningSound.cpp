// The warning sound through the real sound server: recorded back from the null sink's monitor.
#include "uWarningSound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QtEndian>
#include <csignal>

class TestWarningSound : public QObject
{
    Q_OBJECT

private slots:
    void playsWithoutWaitingAndIsHeard();
};

void TestWarningSound::playsWithoutWaitingAndIsHeard()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"),
             "needs the test sound server (ctest starts it)");

    constexpr int BytesPerSecond = 22050 * 2;
    QProcess recorder;
    QByteArray pcm;
    connect(&recorder, &QProcess::readyReadStandardOutput, this,
            [&] { pcm += recorder.readAllStandardOutput(); });
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                    QStringLiteral("test.monitor"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--channels=1"), QStringLiteral("--rate=22050")});
    QVERIFY2(recorder.waitForStarted(), qPrintable(recorder.errorString()));
    auto stop = qScopeGuard([&recorder] {
        recorder.kill();
        recorder.waitForFinished();
    });
    // The recording runs before the sound starts.
    QTRY_VERIFY_WITH_TIMEOUT(pcm.size() >= BytesPerSecond / 10, 10000);
    const qsizetype soundStart = pcm.size() & ~qsizetype(1);

    TWarningSound sound;
    QElapsedTimer call;
    call.start();
    QVERIFY2(sound.Play(), "the theme's dialog-warning was not started");
    // Started, not played to its end: the call comes back long before the sound is over.
    QVERIFY2(call.elapsed() < 250, qPrintable(QString::number(call.elapsed())));

    QTRY_VERIFY_WITH_TIMEOUT(pcm.size() - soundStart >= BytesPerSecond * 3 / 2, 10000);
    ::kill(static_cast<pid_t>(recorder.processId()), SIGINT); // SIGINT flushes the last buffer
    QVERIFY(recorder.waitForFinished(5000));
    pcm += recorder.readAllStandardOutput();

    int loudest = 0;
    for (qsizetype i = soundStart; i + 1 < pcm.size(); i += 2)
        loudest = qMax(loudest, qAbs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
    QVERIFY2(loudest > 1000, qPrintable(QStringLiteral("peak %1").arg(loudest)));
}

QTEST_MAIN(TestWarningSound)
#include "tst_uWarningSound.moc"

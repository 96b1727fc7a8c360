#include "TempConfigHome.h"
#include "uRegistry.h"
#include "uVarduleError.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <csignal>

class TestRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyPathMapsToOneFilePerKey();
    void valuesReadCleanlyInTheFile();
    void readsBackWhatWasWritten();
    void integerReads_data();
    void integerReads();
    void absentValues();
    void binaryTypeAndCapacity();
    void textWithCommasTypedByHand();
    void openWithoutCreate();
    void unwritableKeyRaisesWriteError();
    void malformedFileDoesNotCrash();
    void killedWriterNeverLeavesATornFile();

private:
    const QString Key = u"Software\\Norvane\\Vardule\\4"_s;
};

void TestRegistry::keyPathMapsToOneFilePerKey()
{
    const TempConfigHome home;
    QCOMPARE(TRegistry::StorageLocation(Key), home.KeyFile());
    QCOMPARE(TRegistry::StorageLocation(u"Software\\Norvane\\Minuteur"_s),
             home.Path() + u"/Norvane/Minuteur.conf"_s);
}

void TestRegistry::valuesReadCleanlyInTheFile()
{
    const TempConfigHome home;
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, true));
    reg.WriteInteger(u"TotalTime"_s, 300);
    reg.WriteString(u"FinalBeepPath"_s, QString());
    reg.WriteBool(u"BeepActive"_s, true);
    reg.WriteString(u"IntermediateBeepPath"_s, u"/home/prof/Musique/gong.wav"_s);
    reg.CloseKey();

    const QString text = home.ReadKeyFile();
    QVERIFY2(text.contains(u"TotalTime=300\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"FinalBeepPath=\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"BeepActive=1\n"_s), qPrintable(text));
    QVERIFY2(text.contains(u"IntermediateBeepPath=/home/prof/Musique/gong.wav\n"_s),
             qPrintable(text));
}

void TestRegistry::readsBackWhatWasWritten()
{
    const TempConfigHome home;
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, true));
        reg.WriteInteger(u"Neg"_s, -2147483647 - 1);
        reg.WriteString(u"Text"_s, u"Chronomètre, « classe » ; 100 %"_s);
        reg.WriteBinaryData(u"Bin"_s, QByteArray("\x00\x01\xff\n=", 5));
    }
    TRegistry reg; // a fresh accessor reads the file again
    QVERIFY(reg.OpenKey(Key, false));
    QCOMPARE(reg.ReadInteger(u"Neg"_s), -2147483647 - 1);
    QCOMPARE(reg.ReadString(u"Text"_s), u"Chronomètre, « classe » ; 100 %"_s);
    char buffer[8] = {};
    QCOMPARE(reg.ReadBinaryData(u"Bin"_s, buffer, sizeof buffer), 5);
    QCOMPARE(QByteArray(buffer, 5), QByteArray("\x00\x01\xff\n=", 5));
}

void TestRegistry::integerReads_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << u"300"_s << true << 300;
    QTest::newRow("negative") << u"-12"_s << true << -12;
    QTest::newRow("spaces around") << u" 42 "_s << true << 42;
    QTest::newRow("largest") << u"2147483647"_s << true << 2147483647;
    QTest::newRow("too large") << u"2147483648"_s << false << 0;
    QTest::newRow("text") << u"cinq"_s << false << 0;
    QTest::newRow("fraction") << u"1.5"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("binary") << u"@ByteArray(12)"_s << false << 0;
    QTest::newRow("list") << u"1, 2"_s << false << 0;
}

void TestRegistry::integerReads()
{
    QFETCH(QString, stored);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const TempConfigHome home;
    QDir().mkpath(QFileInfo(home.KeyFile()).absolutePath());
    home.WriteKeyFile(u"[General]\nTotalTime="_s + stored + u'\n');
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, false));
    try {
        QCOMPARE(reg.ReadInteger(u"TotalTime"_s), value);
        QVERIFY(ok);
    } catch (const EVarduleError& e) {
        QVERIFY2(!ok, qPrintable(e.Message()));
        QCOMPARE(e.Message(), u"Type de données incorrect pour 'TotalTime'"_s);
    }
}

void TestRegistry::absentValues()
{
    const TempConfigHome home;
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, true));
    QVERIFY(!reg.ValueExists(u"Nothing"_s));
    QCOMPARE(reg.ReadString(u"Nothing"_s), QString());
    char buffer[4] = {'a', 'b', 'c', 'd'};
    QCOMPARE(reg.ReadBinaryData(u"Nothing"_s, buffer, 4), 0);
    QCOMPARE(QByteArray(buffer, 4), QByteArray("abcd"));
    try {
        reg.ReadInteger(u"Nothing"_s);
        QFAIL("an absent integer must not read");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(), u"Echec à l'obtention des données pour 'Nothing'"_s);
    }
}

void TestRegistry::binaryTypeAndCapacity()
{
    const TempConfigHome home;
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, true));
    reg.WriteString(u"Text"_s, u"abc"_s);
    reg.WriteBinaryData(u"Long"_s, QByteArray(45, 'x'));
    char buffer[44];
    for (const QString& name : {u"Text"_s, u"Long"_s}) {
        try {
            reg.ReadBinaryData(name, buffer, sizeof buffer);
            QFAIL("must raise the type error");
        } catch (const EVarduleError& e) {
            QCOMPARE(e.Message(), u"Type de données incorrect pour '%1'"_s.arg(name));
        }
    }
    try {
        reg.ReadString(u"Long"_s);
        QFAIL("binary is not text");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(), u"Type de données incorrect pour 'Long'"_s);
    }
}

void TestRegistry::textWithCommasTypedByHand()
{
    const TempConfigHome home;
    QDir().mkpath(QFileInfo(home.KeyFile()).absolutePath());
    home.WriteKeyFile(u"[General]\nFinalBeepPath=/sons/fin, version 2.wav\n"_s);
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, false));
    // The file format splits such a line into a list; the text keeps its commas.
    QCOMPARE(reg.ReadString(u"FinalBeepPath"_s), u"/sons/fin,version 2.wav"_s);
}

void TestRegistry::openWithoutCreate()
{
    const TempConfigHome home;
    TRegistry reg;
    QVERIFY(!reg.OpenKey(Key, false));
    QVERIFY(!QFileInfo::exists(home.KeyFile()));
    QVERIFY(!reg.ValueExists(u"MainWindow"_s));
    try {
        reg.WriteBinaryData(u"MainWindow"_s, QByteArray(44, '\0'));
        QFAIL("writing into a key that is not open must fail");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(), u"Echec à la définition des données pour 'MainWindow'"_s);
    }
    QVERIFY(!QFileInfo::exists(home.KeyFile()));
}

void TestRegistry::unwritableKeyRaisesWriteError()
{
    // The folder of the key is taken by a plain file: the key can be neither created nor written.
    const TempConfigHome home;
    QFile blocker(home.Path() + u"/Norvane"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TRegistry reg;
    QVERIFY(!reg.OpenKey(Key, true));
    try {
        reg.WriteInteger(u"TotalTime"_s, 300);
        QFAIL("must raise the write error");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(), u"Echec à la définition des données pour 'TotalTime'"_s);
    }
}

void TestRegistry::malformedFileDoesNotCrash()
{
    const TempConfigHome home;
    QDir().mkpath(QFileInfo(home.KeyFile()).absolutePath());
    QFile f(home.KeyFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        QByteArray("[General\n\xff\xfe\x00garbage=\"unterminated\nTotalTime=12\n=\n[[]]\n", 52));
    f.close();
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, false));
    // Whatever the parser salvages, reads either give a value or a typed error, never a crash.
    try {
        reg.ReadInteger(u"TotalTime"_s);
    } catch (const EVarduleError&) {
    }
    try {
        reg.WriteInteger(u"TotalTime"_s, 5);
    } catch (const EVarduleError&) {
    }
}

void TestRegistry::killedWriterNeverLeavesATornFile()
{
    const TempConfigHome home;
    const QString writer = QCoreApplication::applicationDirPath() + u"/settings_writer"_s;
    QVERIFY(QFileInfo::exists(writer));
    auto* rng = QRandomGenerator::global();
    for (int round = 0; round < 12; ++round) {
        QProcess p;
        p.setProgram(writer);
        p.setArguments({Key});
        p.start();
        QVERIFY(p.waitForStarted());
        QTest::qWait(int(rng->bounded(20, 120)));
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished());
        if (!QFileInfo::exists(home.KeyFile()))
            continue;
        // Every value is whole: one of the writer's complete texts, never a cut one.
        QSettings file(home.KeyFile(), QSettings::IniFormat);
        QCOMPARE(file.status(), QSettings::NoError);
        for (const QString& key : file.allKeys()) {
            const QString v = file.value(key).toString();
            QCOMPARE(v.size(), 20000);
            QCOMPARE(v.count(v.at(0)), 20000);
        }
    }
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_uRegistry.moc"

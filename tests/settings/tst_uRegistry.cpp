/*
 * Checks how TRegistry keeps a backslash key path as one INI file: values are read and changed in
 * memory, and Flush stores them. The tests share nothing but the constant Key, and each builds its
 * own TempConfigHome first, because the registry is never handed the home and simply finds its
 * files there. Some write values and compare the text of the file; others plant damaged files,
 * leftovers or a link and look at the folder afterwards. The last one kills a separate program,
 * settings_writer, while it saves, and uses RoundOfFile to tell a whole file from a mixed one.
 */
#include "TempConfigHome.h"
#include "uRegistry.h"
#include "uRegularFile.h"
#include "uSettingsFile.h"
#include "uVarduleError.h"
#include "uWindowSetting.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <array>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>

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
    void unusableFolderNamesTheFileAndTheReason();
    void changesReachTheFileOnlyWhenFlushed();
    void damagedFileIsRefusedUntouched_data();
    void damagedFileIsRefusedUntouched();
    void leftoversOfAKilledSaveAreTidied();
    void symbolicLinkStaysALink();
    void killedSaveLeavesOldOrNewNeverAMix();

private:
    // The key most tests open. Its file is the one KeyFile() gives when no program is named, and
    // its name is 4.conf.
    const QString Key = SettingsKeyPath();
};

void TestRegistry::keyPathMapsToOneFilePerKey()
{
    const TempConfigHome home;
    QCOMPARE(TRegistry::StorageLocation(Key), home.KeyFile());
    // The leading Software is dropped, the middle parts become folders and the last part becomes
    // the file name. No file has to exist for this.
    QCOMPARE(TRegistry::StorageLocation(u"Software\\Norvane\\Minuteur"_s),
             home.Path() + u"/Norvane/Minuteur.conf"_s);
}

void TestRegistry::valuesReadCleanlyInTheFile()
{
    const TempConfigHome home;
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, true));
    reg.WriteInteger(u"TotalTime"_s, 300);
    // A null text is still stored, as a name with nothing after the sign, so the value exists and
    // is empty.
    reg.WriteString(u"FinalBeepPath"_s, QString());
    reg.WriteBool(u"BeepActive"_s, true);
    reg.WriteString(u"IntermediateBeepPath"_s, u"/home/prof/Musique/gong.wav"_s);
    // Needed before CloseKey, which drops changes that have not been flushed.
    reg.Flush();
    reg.CloseKey();

    const QString text = home.ReadKeyFile();
    // The line feed in the sought text matters: without it, TotalTime=3000 would match as well.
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
        // Written as a subtraction because 2147483648 does not fit an int, so the smallest int
        // cannot be spelt directly as one literal.
        reg.WriteInteger(u"Neg"_s, -2147483647 - 1);
        reg.WriteString(u"Text"_s, u"Chronomètre, « classe » ; 100 %"_s);
        // A zero, a byte that is not UTF-8, a line feed and an equals sign would each upset a
        // naive text file. The size is given because the data starts with the zero.
        reg.WriteBinaryData(u"Bin"_s, QByteArray("\x00\x01\xff\n=", 5));
        reg.Flush();
    }
    TRegistry reg; // a fresh accessor reads the file again
    QVERIFY(reg.OpenKey(Key, false));
    QCOMPARE(reg.ReadInteger(u"Neg"_s), -2147483647 - 1);
    QCOMPARE(reg.ReadString(u"Text"_s), u"Chronomètre, « classe » ; 100 %"_s);
    // The buffer is larger than the value, so the result 5 is the stored length and not the
    // capacity.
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
    // The largest int reads, and one more is refused in the next row, neither wrapped round nor
    // clipped.
    QTest::newRow("largest") << u"2147483647"_s << true << 2147483647;
    QTest::newRow("too large") << u"2147483648"_s << false << 0;
    QTest::newRow("text") << u"cinq"_s << false << 0;
    QTest::newRow("fraction") << u"1.5"_s << false << 0;
    // An empty text is an error for an integer, not a zero.
    QTest::newRow("empty") << QString() << false << 0;
    // The characters between the brackets are digits, but the marker makes the value bytes, so it
    // does not read as a number.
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
    // The row's text goes into the file unescaped, as if typed by hand, so blanks and the
    // @ByteArray marker reach the reader as they are.
    home.WriteKeyFile(u"[General]\nTotalTime="_s + stored + u'\n');
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, false));
    try {
        QCOMPARE(reg.ReadInteger(u"TotalTime"_s), value);
        // Reached when the read succeeded. A row that expects a refusal has 0 as its value, so a
        // wrongly returned 0 passes the comparison above and is caught here.
        QVERIFY(ok);
    } catch (const EVarduleError& e) {
        QVERIFY2(!ok, qPrintable(e.Message()));
        // The file, the value and what to do, not the value's name alone.
        QCOMPARE(e.Message(),
                 u"Echec à la lecture du fichier de réglages '%1' : la valeur 'TotalTime' n'est "
                 u"pas un nombre entier. Le fichier est laissé tel quel : corrigez-le ou "
                 u"supprimez-le pour repartir des réglages par défaut."_s.arg(home.KeyFile()));
    }
}

void TestRegistry::absentValues()
{
    const TempConfigHome home;
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, true));
    QVERIFY(!reg.ValueExists(u"Nothing"_s));
    QCOMPARE(reg.ReadString(u"Nothing"_s), QString());
    // Filled beforehand so that a write into the buffer shows: an absent binary value returns 0
    // and leaves the buffer alone.
    char buffer[4] = {'a', 'b', 'c', 'd'};
    QCOMPARE(reg.ReadBinaryData(u"Nothing"_s, buffer, 4), 0);
    QCOMPARE(QByteArray(buffer, 4), QByteArray("abcd"));
    try {
        // Unlike text and bytes, an absent integer has no neutral result and raises an error. The
        // message names the value and not the file, since nothing in the file is wrong.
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
    // One byte more than the buffer below holds: 45 against 44. The read must refuse it instead of
    // cutting it short.
    reg.WriteBinaryData(u"Long"_s, QByteArray(45, 'x'));
    char buffer[44];
    // Text fails by its type and Long by its size, and both give the same reason. Nothing has been
    // flushed, so the check applies to values still in memory too.
    for (const QString& name : {u"Text"_s, u"Long"_s}) {
        try {
            reg.ReadBinaryData(name, buffer, sizeof buffer);
            QFAIL("must raise the type error");
        } catch (const EVarduleError& e) {
            QCOMPARE(e.Message(), UnreadableFileText(home.KeyFile(), WrongValueReason(name)));
        }
    }
    try {
        // The converse of the loop above: bytes are not handed out as text.
        reg.ReadString(u"Long"_s);
        QFAIL("binary is not text");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(),
                 UnreadableFileText(home.KeyFile(),
                                    u"la valeur 'Long' n'est pas un texte d'une seule ligne"_s));
    }
}

void TestRegistry::textWithCommasTypedByHand()
{
    const TempConfigHome home;
    QDir().mkpath(QFileInfo(home.KeyFile()).absolutePath());
    // QSettings would take the comma as separating the items of a list.
    home.WriteKeyFile(u"[General]\nFinalBeepPath=/sons/fin, version 2.wav\n"_s);
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, false));
    // The text reads as it was typed, commas and blanks included.
    QCOMPARE(reg.ReadString(u"FinalBeepPath"_s), u"/sons/fin, version 2.wav"_s);
}

void TestRegistry::openWithoutCreate()
{
    const TempConfigHome home;
    TRegistry reg;
    // Without the create flag an absent file makes OpenKey return false, and the key stays closed.
    QVERIFY(!reg.OpenKey(Key, false));
    QVERIFY(!QFileInfo::exists(home.KeyFile()));
    // Asking a closed key for a value answers no, while writing to it, below, raises an error.
    QVERIFY(!reg.ValueExists(u"MainWindow"_s));
    try {
        reg.WriteBinaryData(u"MainWindow"_s, QByteArray(44, '\0'));
        QFAIL("writing into a key that is not open must fail");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(), u"Echec à la définition des données pour 'MainWindow'"_s);
    }
    QVERIFY(!QFileInfo::exists(home.KeyFile()));
}

void TestRegistry::unusableFolderNamesTheFileAndTheReason()
{
    // The folder of the key is taken by a plain file: the key can be neither created nor written.
    const TempConfigHome home;
    // A plain file stands where the folder Norvane is needed, so a path through it fails with
    // ENOTDIR.
    QFile blocker(home.Path() + u"/Norvane"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TRegistry reg;
    // The key opens, empty, so that the program can run on its defaults; storing it fails.
    QVERIFY(reg.OpenKey(Key, true));
    // The problem is known as soon as the key is open, before anything is written.
    QCOMPARE(reg.WriteProblem(), SystemErrorText(ENOTDIR));
    reg.WriteInteger(u"TotalTime"_s, 300);
    // The value can be read back from memory although no file can hold it.
    QCOMPARE(reg.ReadInteger(u"TotalTime"_s), 300);
    try {
        reg.Flush();
        QFAIL("the key cannot be created");
    } catch (const ESettingsFileError& e) {
        // The error says that the store failed, unlike the damaged files further down, which
        // report Read.
        QCOMPARE(e.Access(), TSettingsAccess::Write);
        QCOMPARE(e.File(), home.KeyFile());
        QCOMPARE(e.Reason(), SystemErrorText(ENOTDIR));
        QCOMPARE(e.Message(), u"Echec à l'enregistrement du fichier de réglages '%1' : %2."_s.arg(
                                  home.KeyFile(), SystemErrorText(ENOTDIR)));
    }
    // Opened without creating, the key is simply not there and a write names the value.
    QVERIFY(!reg.OpenKey(Key, false));
    try {
        // Here the write itself fails, without waiting for a Flush: the key is closed, so there is
        // no memory copy to put the value in.
        reg.WriteInteger(u"TotalTime"_s, 300);
        QFAIL("must raise the write error");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(), u"Echec à la définition des données pour 'TotalTime'"_s);
    }
}

void TestRegistry::changesReachTheFileOnlyWhenFlushed()
{
    const TempConfigHome home;
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, true));
    reg.WriteInteger(u"TotalTime"_s, 300);
    reg.CloseKey(); // not flushed: dropped
    QVERIFY(!QFileInfo::exists(home.KeyFile()));

    QVERIFY(reg.OpenKey(Key, true));
    reg.WriteInteger(u"TotalTime"_s, 300);
    reg.WriteInteger(u"InterBeepTime"_s, 30);
    reg.Flush();
    const QString written = home.ReadKeyFile();
    // New values keep the order in which they were written, with no blank line or extra section.
    QCOMPARE(written, u"[General]\nTotalTime=300\nInterBeepTime=30\n"_s);
    // Nothing changed since: the file is not replaced again. Its time is put an hour back, so
    // that a file written again, which would bear the time of its writing, shows.
    const QDateTime stamp = QDateTime::currentDateTimeUtc().addSecs(-3600);
    {
        QFile file(home.KeyFile());
        // Setting the time needs an open file. ReadWrite leaves the content as it is, where
        // WriteOnly alone would empty it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    reg.Flush();
    QCOMPARE(QFileInfo(home.KeyFile()).fileTime(QFileDevice::FileModificationTime), stamp);
}

void TestRegistry::damagedFileIsRefusedUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QString wrongText = u"la valeur 'FinalBeepPath' n'est pas un texte d'une seule ligne"_s;
    QByteArray utf16("\xFF\xFE", 2);
    // The same construction as UTF-16 text with its mark: the characters are ASCII, so the second
    // byte of each is zero.
    for (const char c : QByteArray("[General]\r\nTotalTime=420\r\n"))
        utf16.append(c).append('\0');
    QByteArray random(10 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run. fillRange counts 32-bit words, not bytes:
    // 10485760 bytes are 2621440 words.
    QRandomGenerator(13).fillRange(reinterpret_cast<quint32*>(random.data()),
                                   random.size() / int(sizeof(quint32)));
    const QString notText = u"ce n'est pas un texte UTF-8"_s;
    QTest::newRow("UTF-16") << u"file"_s << utf16 << notText;
    // The first byte, 0x89, cannot begin a character in UTF-8.
    QTest::newRow("binary") << u"file"_s << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                            << notText;
    // The reason given is the size and not the content, so the size is judged before the bytes are
    // looked at as text.
    QTest::newRow("10 MB random") << u"file"_s << random
                                  << u"il est bien trop gros pour être un fichier de réglages"_s;
    // An ordinary open of a pipe for reading waits until a writer appears, so this row would hang
    // if the file were simply opened.
    QTest::newRow("pipe") << u"pipe"_s << QByteArray() << u"ce n'est pas un fichier ordinaire"_s;
    QTest::newRow("folder") << u"folder"_s << QByteArray()
                            << u"ce n'est pas un fichier ordinaire"_s;
    QTest::newRow("unterminated quote")
        << u"file"_s << QByteArray("[General]\nFinalBeepPath=\"/tmp/a b.wav\nTotalTime=420\n")
        << u"type de données incorrect pour 'FinalBeepPath'"_s;
    // The backslash and n in the file are a valid escape, so the line itself is well formed. What
    // is refused is the value it gives, with the reason ReadString also gives for bytes.
    QTest::newRow("line break in a text")
        << u"file"_s << QByteArray("[General]\nTotalTime=420\nFinalBeepPath=\"/tmp/a\\nb.wav\"\n")
        << wrongText;
    QTest::newRow("control character in a text")
        << u"file"_s << QByteArray("[General]\nTotalTime=420\nFinalBeepPath=/tmp/a\x1b[2Jb.wav\n")
        << wrongText;
}

void TestRegistry::damagedFileIsRefusedUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const TempConfigHome home;
    const QString file = home.KeyFile();
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(file));
    else
        QVERIFY([&] {
            QFile f(file);
            // The length written is compared too, so a short write fails the preparation and not
            // the test proper. The file is closed when the lambda returns, before the registry
            // opens it.
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        }());

    TRegistry reg;
    try {
        // As the settings' load does: open, read the text, write a default, store.
        QVERIFY(reg.OpenKey(Key, true));
        // A file bad as a whole can be refused at the open, a single bad value when it is read.
        // Either must raise before the write and the Flush below replace the file.
        reg.ReadString(u"FinalBeepPath"_s);
        reg.WriteInteger(u"TypeInc"_s, 0);
        reg.Flush();
        QFAIL("the file must be refused");
    } catch (const ESettingsFileError& e) {
        // Every refusal, of the whole file or of one value, names the file and what to do.
        QCOMPARE(e.Access(), TSettingsAccess::Read);
        QCOMPARE(e.Reason(), reason);
        QCOMPARE(e.Message(), UnreadableFileText(file, reason));
        QVERIFY(e.Message().startsWith(u"Echec à la lecture du fichier de réglages '"_s + file));
    }
    // Closing after the refusal must not store anything either; the checks below look at the file
    // after it.
    reg.CloseKey();
    const QFileInfo after(file);
    if (kind == u"pipe") {
        // The pipe is judged by its type and not opened, since reading it would wait for a writer.
        QVERIFY(!after.isFile() && !after.isDir() && after.exists());
    } else if (kind == u"folder") {
        QVERIFY(after.isDir());
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == bytes); // byte for byte
    }
    // Looks for temporary or lock files left beside the refused one. System is needed for the pipe
    // to be listed and AllEntries for the folder; Hidden shows names that start with a dot.
    QCOMPARE(QDir(QFileInfo(file).path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{u"4.conf"_s});
}

void TestRegistry::leftoversOfAKilledSaveAreTidied()
{
    const TempConfigHome home;
    const QString file = home.KeyFile();
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    home.WriteKeyFile(u"[General]\nTotalTime=420\n"_s);
    const QDir folder(QFileInfo(file).path());
    // Creates a file with these bytes and tells whether they were written completely.
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // The leftover is named like the settings file, with a dot in front and six more characters
    // after it. The teacher's files resemble it but must stay.
    QVERIFY(put(u".4.conf.Ab12Cd"_s, "[General]\nTotalT"));   // a save cut short
    QVERIFY(put(u"4.conf.lock"_s, "999999999\nVardule\n\n")); // an older Vardule's, gone
    QVERIFY(put(u"4.conf.backup"_s, "le professeur"));        // the teacher's own: kept
    QVERIFY(put(u".4.conf.notes.txt"_s, "le professeur"));
    TRegistry reg;
    // Nothing is written or flushed in this test, so the tidying has to happen on opening, even
    // without the create flag.
    QVERIFY(reg.OpenKey(Key, false));
    QCOMPARE(reg.ReadInteger(u"TotalTime"_s), 420);
    QStringList left = folder.entryList(QDir::Files | QDir::Hidden);
    // sort() compares character codes, which puts the dot before the 4 and makes the expected
    // order independent of how QDir sorts.
    left.sort();
    QCOMPARE(left, (QStringList{u".4.conf.notes.txt"_s, u"4.conf"_s, u"4.conf.backup"_s}));
}

void TestRegistry::symbolicLinkStaysALink()
{
    const TempConfigHome home;
    const QString file = home.KeyFile();
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    const QString target = home.FilePath(u"partage.conf"_s);
    // Creates an empty target. The empty file counts as an existing key, so OpenKey succeeds
    // without the create flag.
    QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(target, file));
    TRegistry reg;
    QVERIFY(reg.OpenKey(Key, false));
    reg.WriteInteger(u"TotalTime"_s, 420);
    // The save must go to the link's target: a new file renamed over the link's own path would
    // replace the link and leave the target empty.
    reg.Flush();
    QVERIFY(QFileInfo(file).isSymLink());
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[General]\nTotalTime=420\n"));
}

namespace {

// What a settings file left by settings_writer holds, when it is whole: the round whose values
// are all there, 0 for the defaults written before the first round, -1 for a mix.
int RoundOfFile(TRegistry& reg, const QString& padding)
{
    const QString final = reg.ReadString(u"FinalBeepPath"_s);
    // An empty FinalBeepPath can only be the state before the first round, so the other values
    // must then be the defaults too: 300 seconds, no window record and no second path.
    if (final.isEmpty())
        return reg.ReadInteger(u"TotalTime"_s) == 300 && !reg.ValueExists(u"MainWindow"_s) &&
                       reg.ReadString(u"IntermediateBeepPath"_s).isEmpty()
                   ? 0
                   : -1;
    const QStringList parts = final.split(u'/');
    // "/sons/7/xxx" splits into an empty part, sons, 7 and xxx, so the round is at index 2. When
    // that part is missing, value() gives an empty text and the round 0, and the full comparison
    // below then decides.
    const int round = parts.value(2).toInt();
    std::array<char, TWindowSettingRec::Size> place{};
    // Returns 0 if the record is absent. The size is judged with the other values below, so a
    // missing record counts as a mix.
    const int placeSize = reg.ReadBinaryData(u"MainWindow"_s, place.data(), int(place.size()));
    const auto rec = TWindowSettingRec::Decode(QByteArray(place.data(), placeSize));
    // Runs from 1 to 80000 and starts again: round 7 gives 8, and round 80000 gives 1.
    const qint32 seconds = qint32(1 + quint32(round) % 80000);
    // Each value is derived from the round by the rule the writer must follow too, so one value
    // from another save breaks the match. For round 7: 8 seconds, BeepActive true, TypeFinalSound
    // 1, TypeBeepSound 0, UserScreenSize 2. For round 1234, Left is 234 and Top 534.
    const bool whole =
        final == u"/sons/%1/"_s.arg(round) + padding &&
        reg.ReadString(u"IntermediateBeepPath"_s) == u"/bips/%1/"_s.arg(round) + padding &&
        reg.ReadInteger(u"TotalTime"_s) == seconds &&
        reg.ReadInteger(u"InterBeepTime"_s) == seconds &&
        reg.ReadBool(u"BeepActive"_s) == (round % 2 == 1) &&
        reg.ReadInteger(u"TypeFinalSound"_s) == round % 2 &&
        reg.ReadInteger(u"TypeBeepSound"_s) == (round + 1) % 2 &&
        reg.ReadInteger(u"TypeInc"_s) == round % 2 &&
        reg.ReadInteger(u"UserScreenSize"_s) == round % 5 && placeSize == TWindowSettingRec::Size &&
        rec.Left == round % 1000 && rec.Top == round % 700;
    return whole ? round : -1;
}

} // namespace

void TestRegistry::killedSaveLeavesOldOrNewNeverAMix()
{
    const TempConfigHome home;
    // The writer is a program of its own, expected in the same folder as this test.
    const QString writer = QCoreApplication::applicationDirPath() + u"/settings_writer"_s;
    QVERIFY(QFileInfo::exists(writer));
    // Makes each of the two paths over 8000 characters long, so a save has far more to write than
    // usual. RoundOfFile compares the padding in full, so it must equal the writer's.
    const QString padding(8000, u'x');
    const QDir folder(QFileInfo(home.KeyFile()).path());
    auto* rng = QRandomGenerator::global();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the writer run on a machine without a display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

    constexpr int Kills = 400;
    int mixed = 0;
    int unreadable = 0;
    int cutShort = 0; // kills that left a temporary copy behind: caught in the middle of a save
    int leftOver = 0;
    int changes = 0;
    // Starts at 1 because RoundOfFile keeps 0 for the defaults.
    int nextRound = 1;
    // A value RoundOfFile does not return, since it gives 0, -1 or the number read, so the first
    // file seen counts as a change.
    int lastSeen = -2;
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.setProgram(writer);
        p.setArguments({QString::number(nextRound)});
        p.start();
        QVERIFY(p.waitForStarted());
        QByteArray output;
        // Output may arrive in pieces, so it is gathered until the word is complete, or until ten
        // seconds pass with nothing new.
        while (!output.contains("ready\n") && p.waitForReadyRead(10000))
            output += p.readAllStandardOutput();
        QVERIFY2(output.contains("ready\n"), "the writer did not start (a stale lock?)");
        // One whole save first, however busy the machine: then the kill falls at a random
        // point of the saves that follow.
        while (output.count('\n') < 2 && p.waitForReadyRead(10000))
            output += p.readAllStandardOutput();
        // Waits from 0 to 24999 microseconds, the upper bound being excluded.
        QThread::usleep(rng->bounded(0, 25000));
        ::kill(pid_t(p.processId()), SIGKILL);
        // The process must be gone before the folder is examined, or it could still change the
        // files.
        QVERIFY(p.waitForFinished());
        // Collects what the writer printed between the last read and its end.
        output += p.readAllStandardOutput();
        const QList<QByteArray> rounds = output.trimmed().split('\n');
        // The next writer starts after the last round printed: 57 gives 58. A kill can cut the
        // number itself, so that 123 reads as 12; qMax then keeps the round from going back.
        nextRound = qMax(nextRound, rounds.constLast().toInt() + 1);

        // Listed before the key is opened, because opening tidies such leftovers away.
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
        if (before.size() > 1)
            ++cutShort;
        TRegistry reg;
        int round = -1;
        try {
            QVERIFY(reg.OpenKey(Key, false));
            round = RoundOfFile(reg, padding);
            // The Vardules already installed read it the same way.
            const QSettings old(home.KeyFile(), QSettings::IniFormat);
            // QSettings must give the same path and the same number as the registry, and not
            // merely manage to open the file.
            if (old.value(u"FinalBeepPath"_s).toString() != reg.ReadString(u"FinalBeepPath"_s) ||
                old.value(u"TotalTime"_s).toInt() != reg.ReadInteger(u"TotalTime"_s))
                ++unreadable;
        } catch (const EVarduleError& e) {
            qWarning("%s", qPrintable(e.Message()));
            ++unreadable;
            // An unreadable file has no round, so lastSeen keeps the last round that could be
            // read.
            continue;
        }
        if (round < 0)
            ++mixed;
        if (round != lastSeen)
            ++changes;
        lastSeen = round;
        // The key has been opened since the first listing, so a temporary copy left by the kill
        // should be gone and the settings file should stand alone.
        if (folder.entryList(QDir::Files | QDir::Hidden) != QStringList{u"4.conf"_s})
            ++leftOver;
    }
    qInfo("%d kills: %d caught in the middle of a save, %d mixed files, %d unreadable, "
          "%d files left over after the next start, %d changes of the file between kills",
          Kills, cutShort, mixed, unreadable, leftOver, changes);
    // Judged after the loop, so the line printed above gives the totals of the whole run even when
    // one of these fails.
    QCOMPARE(mixed, 0);
    QCOMPARE(unreadable, 0);
    QCOMPARE(leftOver, 0);
    // The kills fell while saving went on: the file changed between most of them.
    QVERIFY(changes > Kills / 2);
}

// Creates the application object without a graphical one; applicationDirPath in the last test
// relies on it.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_uRegistry.moc"

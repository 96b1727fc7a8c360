/*
 * Starts the settings again and again on temporary configuration homes and checks both the loaded
 * values and the text of the file. A test builds a TConfigInstance on its home, which loads the
 * settings or stops with an exception, and then works through the global Config while that
 * instance lives. Where a test needs two starts, inner braces end the first instance before the
 * second is built, so the second can know only what reached the file. Some tests write or alter
 * the file by hand between starts, to bring in missing, out of range, unreadable or unwritable
 * settings.
 */
#include "ReadOnlyFolder.h"
#include "TConfigInstance.h"
#include "TempConfigHome.h"
#include "uConfig.h"
#include "uSettingsFile.h"
#include "uVarduleError.h"

#include <QSettings>
#include <QTest>
#include <memory>

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills a
// table, and the slot of the same name without that ending then runs once per row, so each row
// gets a new home.
class TestConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartWritesTheDefaults_data();
    void firstStartWritesTheDefaults();
    void storedScreenSizeWins();
    void screenSizeOutOfRange_data();
    void screenSizeOutOfRange();
    void valuesOutOfRange_data();
    void valuesOutOfRange();
    void deletedValueComesBackAlone();
    void earlierFileTakesTheNewDefaults();
    void savedSettingsComeBack();
    void soundTypeAsksForTheFileOnce_data();
    void soundTypeAsksForTheFileOnce();
    void chosenPathGoesToItsSound();
    void integerAsTextStopsTheStart();
    void lockedDownHomeRunsWithoutKeeping_data();
    void lockedDownHomeRunsWithoutKeeping();
    void damagedFileInALockedHomeStillStops();
};

// The screen's width chooses the size that a first start stores. A width outside the table, such
// as 1366, gives 1, the same size that replaces a stored one out of range.
void TestConfig::firstStartWritesTheDefaults_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("size");
    QTest::newRow("640") << 640 << 0;
    QTest::newRow("1024") << 1024 << 2;
    QTest::newRow("1280") << 1280 << 4;
    QTest::newRow("1366 not in the table") << 1366 << 1;
}

// No SaveConfig is called here: loading alone must create the file and put every default in it.
void TestConfig::firstStartWritesTheDefaults()
{
    QFETCH(int, screen);
    QFETCH(int, size);
    const TempConfigHome home;
    // The home is declared before the instance, so it is destroyed after it and the folder
    // outlasts the settings that use it.
    const TConfigInstance instance(home.Environment(u"Vardule"_s, screen));
    QVERIFY(QFileInfo::exists(home.KeyFile()));
    QCOMPARE(Config->TotalTime->Seconds(), 300u);
    QCOMPARE(Config->TotalTime->AsText(), u"0 H 05 min 00 sec"_s);
    QCOMPARE(Config->InterBeepTime->Seconds(), 30u);
    // Digit 4 is the tens of seconds, hence 3 for 30 seconds. The digits are checked beside the
    // total because a duration offers both and they must agree.
    QCOMPARE(Config->InterBeepTime->GetDigit(4), quint8(3));
    QCOMPARE(Config->BeepActive, false);
    QCOMPARE(int(Config->UserScreenSize), size);

    const QString text = home.ReadKeyFile();
    // These are whole lines, and the text is split before the search. A plain search of the text
    // would take TotalTime=3000 for TotalTime=300, and any path at all for the empty
    // FinalBeepPath.
    const QStringList expected{u"TotalTime=300"_s,
                               u"InterBeepTime=30"_s,
                               u"BeepActive=0"_s,
                               u"TypeFinalSound=0"_s,
                               u"FinalBeepPath="_s,
                               u"TypeBeepSound=0"_s,
                               u"IntermediateBeepPath="_s,
                               u"TypeInc=0"_s,
                               u"UserScreenSize=%1"_s.arg(size),
                               u"DisplayScreen="_s,
                               u"WarningTime=0"_s,
                               u"EndMode=0"_s,
                               u"EndFlash=1"_s,
                               u"TypeWarningSound=0"_s,
                               u"WarningBeepPath="_s,
                               u"RemoteAddress="_s,
                               u"RemotePort=8765"_s};
    for (const QString& line : expected)
        QVERIFY2(text.split(u'\n').contains(line), qPrintable(line + u" in\n"_s + text));
    // The list above has 17 lines, so this count shows that no other key was written. A new
    // setting has to be added to the list and counted here.
    QCOMPARE(QSettings(home.KeyFile(), QSettings::IniFormat).allKeys().size(), 17);
}

// The two widths would give 2 and 1 on a first start, so the 3 found at the end can only come from
// the file.
void TestConfig::storedScreenSizeWins()
{
    const TempConfigHome home;
    {
        const TConfigInstance instance(home.Environment(u"Vardule"_s, 1024));
        Config->UserScreenSize = 3;
        Config->SaveConfig();
    }
    const TConfigInstance instance(home.Environment(u"Vardule"_s, 1366));
    QCOMPARE(int(Config->UserScreenSize), 3);
}

// Sizes 0 to 5 are kept. Anything else becomes 1 and is not brought to the nearest bound: 6 gives
// 1, not 5.
void TestConfig::screenSizeOutOfRange_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("loaded");
    QTest::newRow("5, the full width") << u"5"_s << 5;
    QTest::newRow("6") << u"6"_s << 1;
    QTest::newRow("9") << u"9"_s << 1;
    QTest::newRow("4 stays") << u"4"_s << 4;
    // Whole 32-bit values out of range, not their low 8 bits (2 and 4, 0 and 5).
    QTest::newRow("258") << u"258"_s << 1;
    QTest::newRow("260") << u"260"_s << 1;
    QTest::newRow("-2147483648") << u"-2147483648"_s << 1;
    QTest::newRow("261") << u"261"_s << 1;
    // The low 8 bits of -1 are 255, out of range too, so this row is about the sign and not about
    // lost high bits.
    QTest::newRow("-1") << u"-1"_s << 1;
}

// The first start writes a complete file and one value is then replaced, so the second start meets
// a single odd value among good ones.
void TestConfig::screenSizeOutOfRange()
{
    QFETCH(QString, stored);
    QFETCH(int, loaded);
    const TempConfigHome home;
    {
        const TConfigInstance instance(home.Environment());
    }
    // The temporary QSettings is destroyed at the end of this statement, which writes the change
    // to disk before the next start reads the file.
    QSettings(home.KeyFile(), QSettings::IniFormat).setValue(u"UserScreenSize"_s, stored);
    const TConfigInstance instance(home.Environment());
    QCOMPARE(int(Config->UserScreenSize), loaded);
    Config->SaveConfig();
    // Saving puts the corrected size in the file in place of the bad one. The line break in the
    // searched text keeps a longer number from matching.
    QVERIFY(home.ReadKeyFile().contains(u"UserScreenSize=%1\n"_s.arg(loaded)));
}

// Each kind of setting has its own rule for a bad value. Durations go to the nearest bound,
// two-way choices become 1, warnings are cut to whole minutes within an hour, and a bad port gives
// way to the default.
void TestConfig::valuesOutOfRange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<QString>("shown"); // the duration's text, for the two durations
    // 921600 seconds are 256 hours, a count that would be 0 in 8 bits. The total is held to 89999
    // instead, which is 24 * 3600 + 59 * 60 + 59.
    QTest::newRow("total of 256 hours")
        << u"TotalTime"_s << u"921600"_s << 89999 << u"24 H 59 min 59 sec"_s;
    // A total of 0 is no run: the shortest one, as the main window gives.
    QTest::newRow("total of 0") << u"TotalTime"_s << u"0"_s << 1 << u"0 H 00 min 01 sec"_s;
    QTest::newRow("negative total") << u"TotalTime"_s << u"-5"_s << 1 << u"0 H 00 min 01 sec"_s;
    QTest::newRow("largest total")
        << u"TotalTime"_s << u"89999"_s << 89999 << u"24 H 59 min 59 sec"_s;
    QTest::newRow("interval beyond")
        << u"InterBeepTime"_s << u"2147483647"_s << 89999 << u"24 H 59 min 59 sec"_s;
    // Unlike the total, whose lowest value is 1, an interval may be 0, so a negative one stops
    // there.
    QTest::newRow("negative interval")
        << u"InterBeepTime"_s << u"-2147483648"_s << 0 << u"0 H 00 min 00 sec"_s;
    // For a setting with two choices only 0 stays 0. Any other value tried, negative ones
    // included, is loaded as 1.
    QTest::newRow("direction 7") << u"TypeInc"_s << u"7"_s << 1 << QString();
    QTest::newRow("direction -1") << u"TypeInc"_s << u"-1"_s << 1 << QString();
    QTest::newRow("final sound 2") << u"TypeFinalSound"_s << u"2"_s << 1 << QString();
    QTest::newRow("beep sound -3") << u"TypeBeepSound"_s << u"-3"_s << 1 << QString();
    QTest::newRow("beep sound 0 stays") << u"TypeBeepSound"_s << u"0"_s << 0 << QString();
    QTest::newRow("warning sound 5") << u"TypeWarningSound"_s << u"5"_s << 1 << QString();
    QTest::newRow("end mode 2") << u"EndMode"_s << u"2"_s << 1 << QString();
    QTest::newRow("end mode -1") << u"EndMode"_s << u"-1"_s << 1 << QString();
    QTest::newRow("end mode 1 stays") << u"EndMode"_s << u"1"_s << 1 << QString();
    // The warning comes whole minutes before the end, one to sixty of them.
    QTest::newRow("warning of 5 minutes stays") << u"WarningTime"_s << u"300"_s << 300 << QString();
    QTest::newRow("warning of an hour stays") << u"WarningTime"_s << u"3600"_s << 3600 << QString();
    // Seconds beyond a whole minute are dropped, not rounded: 90 gives 60 and 179 gives 120.
    QTest::newRow("warning 90 s, a minute") << u"WarningTime"_s << u"90"_s << 60 << QString();
    QTest::newRow("warning 179 s, two minutes") << u"WarningTime"_s << u"179"_s << 120 << QString();
    // Dropping the seconds would turn 1 to 59 into 0, which means no warning. A positive value is
    // therefore raised to a full minute, while 0 and negative values mean none.
    QTest::newRow("warning 1 s, a minute") << u"WarningTime"_s << u"1"_s << 60 << QString();
    QTest::newRow("warning 59 s, a minute") << u"WarningTime"_s << u"59"_s << 60 << QString();
    QTest::newRow("warning 3601 s, an hour") << u"WarningTime"_s << u"3601"_s << 3600 << QString();
    QTest::newRow("warning beyond, an hour")
        << u"WarningTime"_s << u"2147483647"_s << 3600 << QString();
    QTest::newRow("warning 0, none") << u"WarningTime"_s << u"0"_s << 0 << QString();
    QTest::newRow("negative warning, none") << u"WarningTime"_s << u"-60"_s << 0 << QString();
    QTest::newRow("lowest warning, none") << u"WarningTime"_s << u"-2147483648"_s << 0 << QString();
    QTest::newRow("remote port stays") << u"RemotePort"_s << u"9000"_s << 9000 << QString();
    QTest::newRow("remote port 0, any free one") << u"RemotePort"_s << u"0"_s << 0 << QString();
    // A port outside 0 to 65535 is replaced by the default 8765 and not by the nearest bound,
    // since a neighbouring port would be no better guess. Port 0 is in range and stays.
    QTest::newRow("remote port beyond") << u"RemotePort"_s << u"65536"_s << 8765 << QString();
    QTest::newRow("negative remote port") << u"RemotePort"_s << u"-1"_s << 8765 << QString();
}

// The file is written by hand with a single key, so all the other settings take their defaults and
// only the named one is under test.
void TestConfig::valuesOutOfRange()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(int, loaded);
    QFETCH(QString, shown);
    const TempConfigHome home;
    // No start has made the folder yet, so it must exist before the file can be written in it.
    QDir().mkpath(QFileInfo(home.KeyFile()).path());
    home.WriteKeyFile(u"[General]\n%1=%2\n"_s.arg(name, stored));
    const TConfigInstance instance(home.Environment());
    // What is shown is what runs: the total in seconds and its parts and digits agree.
    if (name == u"TotalTime"_s || name == u"InterBeepTime"_s) {
        const TTimeVardule& time =
            name == u"TotalTime"_s ? *Config->TotalTime : *Config->InterBeepTime;
        QCOMPARE(int(time.Seconds()), loaded);
        QCOMPARE(time.AsText(), shown);
        // The parts are hours, minutes and seconds. A total of 89999 must come back as 24, 59 and
        // 59, which catches a total that was limited while its parts were not.
        QCOMPARE(time.GetPart(0) * 3600 + time.GetPart(1) * 60 + time.GetPart(2), loaded);
    } else {
        const QHash<QString, qint32> values{{u"TypeInc"_s, Config->TypeInc},
                                            {u"TypeFinalSound"_s, Config->TypeFinalSound},
                                            {u"TypeBeepSound"_s, Config->TypeBeepSound},
                                            {u"TypeWarningSound"_s, Config->TypeWarningSound},
                                            {u"EndMode"_s, Config->EndMode},
                                            {u"WarningTime"_s, Config->WarningTime},
                                            {u"RemotePort"_s, Config->RemotePort}};
        // value() gives 0 for a name it does not hold, which would let a row expecting 0 pass by
        // accident. A new setting in the rows must be added to this table as well.
        QVERIFY2(values.contains(name), qPrintable(name));
        QCOMPARE(values.value(name), loaded);
    }
    Config->SaveConfig();
    QVERIFY(home.ReadKeyFile().contains(u"%1=%2\n"_s.arg(name).arg(loaded)));
}

// The values saved, 600 and 45, both differ from the defaults of 300 and 30. After the deletion, a
// 30 shows the default was taken and a 600 shows the neighbour was left alone.
void TestConfig::deletedValueComesBackAlone()
{
    const TempConfigHome home;
    {
        const TConfigInstance instance(home.Environment());
        Config->TotalTime->SetSeconds(600);
        Config->InterBeepTime->SetSeconds(45);
        Config->SaveConfig();
    }
    {
        // The braces end this QSettings, and so write the removal to disk, before the file is read
        // again below.
        QSettings file(home.KeyFile(), QSettings::IniFormat);
        file.remove(u"InterBeepTime"_s);
    }
    QVERIFY(!home.ReadKeyFile().contains(u"InterBeepTime"_s));
    const TConfigInstance instance(home.Environment());
    QCOMPARE(Config->InterBeepTime->Seconds(), 30u);
    QCOMPARE(Config->TotalTime->Seconds(), 600u);
    QCOMPARE(Config->TotalTime->AsText(), u"0 H 10 min 00 sec"_s);
    // Nothing has been saved since this start, so the missing key was put back by the load itself.
    QVERIFY(home.ReadKeyFile().contains(u"InterBeepTime=30\n"_s));
    QVERIFY(home.ReadKeyFile().contains(u"TotalTime=600\n"_s));
}

// A file an earlier Vardule kept, every value it knew and none of the run's end: those take
// their defaults, the others stay as they were, and the file gains the new keys.
void TestConfig::earlierFileTakesTheNewDefaults()
{
    const TempConfigHome home;
    QDir().mkpath(QFileInfo(home.KeyFile()).path());
    // Ten of the seventeen keys are here. Most values differ from the defaults, so a load that
    // reset the whole file because some keys were missing would show.
    home.WriteKeyFile(
        u"[General]\nTotalTime=420\nInterBeepTime=45\nBeepActive=1\nTypeFinalSound=1\n"
        u"FinalBeepPath=/srv/sons/gong.wav\nTypeBeepSound=0\nIntermediateBeepPath=\nTypeInc=1\n"
        u"UserScreenSize=3\nDisplayScreen=HDMI-1\n"_s);
    const TConfigInstance instance(home.Environment());
    QCOMPARE(Config->WarningTime, 0);
    QCOMPARE(Config->EndMode, 0);
    // The default here is true, so a missing flag must not simply be read as 0.
    QCOMPARE(Config->EndFlash, true);
    QCOMPARE(Config->TypeWarningSound, 0);
    QCOMPARE(Config->WarningBeepPath, QString());
    QCOMPARE(Config->TotalTime->Seconds(), 420u);
    QCOMPARE(Config->InterBeepTime->Seconds(), 45u);
    QCOMPARE(Config->TypeFinalSound, 1);
    QCOMPARE(Config->FinalBeepPath, u"/srv/sons/gong.wav"_s);
    QCOMPARE(Config->TypeInc, 1);
    QCOMPARE(Config->DisplayScreen, u"HDMI-1"_s);
    const QString text = home.ReadKeyFile();
    // The new keys must follow the old ones in this order, with no save asked for: the load
    // completes the file by adding at its end.
    QVERIFY2(text.endsWith(u"DisplayScreen=HDMI-1\nWarningTime=0\nEndMode=0\nEndFlash=1\n"
                           u"TypeWarningSound=0\nWarningBeepPath=\nRemoteAddress=\n"
                           u"RemotePort=8765\n"_s),
             qPrintable(text));
}

// The values are chosen away from the defaults where those are fixed, such as EndFlash turned off,
// so a setting that was not saved or not read would show on the second start.
void TestConfig::savedSettingsComeBack()
{
    const TempConfigHome home;
    {
        const TConfigInstance instance(home.Environment());
        // The duration is set part by part: 1 * 3600 + 23 * 60 + 45 gives the 5025 seconds
        // expected after the reload.
        Config->TotalTime->SetPart(0, 1);
        Config->TotalTime->SetPart(1, 23);
        Config->TotalTime->SetPart(2, 45);
        Config->BeepActive = true;
        Config->TypeInc = 1;
        Config->TypeFinalSound = 1;
        Config->FinalBeepPath = u"/srv/sons/fin de séance.wav"_s;
        Config->TypeBeepSound = 1;
        // A backslash starts an escape in the INI format, so a path like this comes back whole
        // only if it is escaped on writing. The accents in the other paths test the encoding in
        // the same way.
        Config->IntermediateBeepPath = u"C:\\Sons\\bip.wav"_s;
        Config->UserScreenSize = 4;
        Config->DisplayScreen = u"HDMI-1"_s;
        Config->WarningTime = 600;
        Config->EndMode = 1;
        Config->EndFlash = false;
        Config->TypeWarningSound = 1;
        Config->WarningBeepPath = u"/srv/sons/avertissement à 5'.wav"_s;
        Config->SaveConfig();
    }
    // The file is read between the two starts because a round trip alone would not show how the
    // values are stored. Flags, for instance, are kept as 0 or 1.
    const QString text = home.ReadKeyFile();
    for (const QString& line :
         {u"WarningTime=600"_s, u"EndMode=1"_s, u"EndFlash=0"_s, u"TypeWarningSound=1"_s})
        QVERIFY2(text.split(u'\n').contains(line), qPrintable(line + u" in\n"_s + text));
    const TConfigInstance instance(home.Environment());
    QCOMPARE(Config->TotalTime->Seconds(), 5025u);
    QCOMPARE(Config->TotalTime->AsText(), u"1 H 23 min 45 sec"_s);
    QCOMPARE(Config->BeepActive, true);
    QCOMPARE(Config->TypeInc, 1);
    QCOMPARE(Config->TypeFinalSound, 1);
    QCOMPARE(Config->FinalBeepPath, u"/srv/sons/fin de séance.wav"_s);
    QCOMPARE(Config->TypeBeepSound, 1);
    QCOMPARE(Config->IntermediateBeepPath, u"C:\\Sons\\bip.wav"_s);
    QCOMPARE(int(Config->UserScreenSize), 4);
    QCOMPARE(Config->DisplayScreen, u"HDMI-1"_s);
    QCOMPARE(Config->WarningTime, 600);
    QCOMPARE(Config->EndMode, 1);
    QCOMPARE(Config->EndFlash, false);
    QCOMPARE(Config->TypeWarningSound, 1);
    QCOMPARE(Config->WarningBeepPath, u"/srv/sons/avertissement à 5'.wav"_s);
}

// The answer is true only when the type goes from 0, the built-in sound, to 1, a file. Choosing
// the file type again or going back to the built-in sound asks for nothing.
void TestConfig::soundTypeAsksForTheFileOnce_data()
{
    QTest::addColumn<TSoundKind>("kind");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("asks"); // whether the file is now to be chosen

    QTest::newRow("final: built-in to file") << TSoundKind::Final << 0 << 1 << true;
    QTest::newRow("final: file again") << TSoundKind::Final << 1 << 1 << false;
    QTest::newRow("beep: built-in to file") << TSoundKind::Beep << 0 << 1 << true;
    QTest::newRow("beep: back to built-in") << TSoundKind::Beep << 1 << 0 << false;
    QTest::newRow("beep: built-in again") << TSoundKind::Beep << 0 << 0 << false;
    QTest::newRow("warning: built-in to file") << TSoundKind::Warning << 0 << 1 << true;
    QTest::newRow("warning: back to built-in") << TSoundKind::Warning << 1 << 0 << false;
}

namespace {

const QList<TSoundKind> SoundKinds{TSoundKind::Final, TSoundKind::Beep, TSoundKind::Warning};

// Each sound's own file, so that a path going to the wrong sound shows.
QString PathOf(TSoundKind kind)
{
    return u"/sons/%1.wav"_s.arg(int(kind));
}

} // namespace

// The type changes at once, whatever comes of the choice of file; no path moves, so a choice
// cancelled leaves the sound's old file, and going back to the built-in sound keeps it for later.
void TestConfig::soundTypeAsksForTheFileOnce()
{
    QFETCH(TSoundKind, kind);
    QFETCH(int, before);
    QFETCH(int, chosen);
    const TempConfigHome home;
    const TConfigInstance instance(home.Environment());
    // All three paths are set before any type changes, so the loop at the end can tell whether a
    // change of type moved or cleared one.
    for (const TSoundKind sound : SoundKinds)
        Config->SetSoundPath(sound, PathOf(sound));
    Config->SetSoundType(kind, before);

    // QTEST compares the returned value with the row's "asks" column, which is why that column is
    // not fetched above.
    QTEST(Config->SetSoundType(kind, chosen), "asks");
    QCOMPARE(Config->SoundType(kind), chosen);
    for (const TSoundKind sound : SoundKinds) {
        // The types of the other two sounds were never set, so they must still hold the 0 of a new
        // home.
        if (sound != kind)
            QCOMPARE(Config->SoundType(sound), 0);
        QCOMPARE(Config->SoundPath(sound), PathOf(sound));
    }
}

// Paths are checked through both the fields and SoundPath, so the two ways of reaching a setting
// must lead to the same sound. The first path is checked while the other two are still empty,
// since a wrong target would be hidden once all are filled.
void TestConfig::chosenPathGoesToItsSound()
{
    const TempConfigHome home;
    const TConfigInstance instance(home.Environment());
    Config->SetSoundPath(TSoundKind::Beep, u"/sons/bip.wav"_s);
    QCOMPARE(Config->IntermediateBeepPath, u"/sons/bip.wav"_s);
    QCOMPARE(Config->FinalBeepPath, QString());
    QCOMPARE(Config->WarningBeepPath, QString());
    Config->SetSoundPath(TSoundKind::Final, u"/sons/gong.wav"_s);
    Config->SetSoundPath(TSoundKind::Warning, u"/sons/carillon.wav"_s);
    Config->SetSoundType(TSoundKind::Warning, 1);
    QCOMPARE(Config->WarningBeepPath, u"/sons/carillon.wav"_s);
    QCOMPARE(Config->TypeWarningSound, 1);
    QCOMPARE(Config->SoundPath(TSoundKind::Final), u"/sons/gong.wav"_s);
    QCOMPARE(Config->SoundPath(TSoundKind::Beep), u"/sons/bip.wav"_s);
    QCOMPARE(Config->SoundPath(TSoundKind::Warning), u"/sons/carillon.wav"_s);
    QCOMPARE(Config->TypeFinalSound, 0);
    QCOMPARE(Config->TypeBeepSound, 0);
}

// A number out of range is corrected, but text where a whole number belongs stops the start, with
// a message naming the file and the value.
void TestConfig::integerAsTextStopsTheStart()
{
    const TempConfigHome home;
    {
        const TConfigInstance instance(home.Environment());
    }
    QSettings(home.KeyFile(), QSettings::IniFormat).setValue(u"TypeInc"_s, u"Négatif"_s);
    try {
        const TConfigInstance instance(home.Environment());
        // QFAIL records the failure and leaves the test, so reaching this line means that the load
        // accepted the text.
        QFAIL("the start must stop");
    } catch (const EVarduleError& e) {
        // The file, the value and what to do.
        QCOMPARE(e.Message(),
                 u"Echec à la lecture du fichier de réglages '%1' : la valeur 'TypeInc' n'est pas "
                 u"un nombre entier. Le fichier est laissé tel quel : corrigez-le ou supprimez-le "
                 u"pour repartir des réglages par défaut."_s.arg(home.KeyFile()));
    }
    // A start that throws must leave no half-loaded Config behind for other code to use.
    QCOMPARE(Config, nullptr);
}

namespace {

// A file that cannot be opened gives empty bytes, so a missing file and an empty one look alike
// here. The folder listing at the end of the locked home test tells them apart.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every setting as a file of an earlier start holds it.
const QString CompleteFile =
    u"[General]\nTotalTime=420\nInterBeepTime=30\nBeepActive=1\nTypeFinalSound=0\n"
    u"FinalBeepPath=\nTypeBeepSound=0\nIntermediateBeepPath=\nTypeInc=1\nUserScreenSize=3\n"
    u"DisplayScreen=\nWarningTime=0\nEndMode=0\nEndFlash=1\nTypeWarningSound=0\n"
    u"WarningBeepPath=\n"_s;

} // namespace

// An empty "stored" means that no settings file exists, and the program then runs on the default
// total of 300. The rows with a file expect its 420, since a folder closed to writing can still be
// read.
void TestConfig::lockedDownHomeRunsWithoutKeeping_data()
{
    QTest::addColumn<QString>("home");   // how the home is locked
    QTest::addColumn<QString>("stored"); // the settings file there, if any
    QTest::addColumn<int>("total");      // the total the program runs on
    QTest::newRow("Norvane is a file") << u"Norvane file"_s << QString() << 300;
    QTest::newRow("configuration folder under a file")
        << u"config under file"_s << QString() << 300;
    QTest::newRow("read-only folder, first start") << u"read-only"_s << QString() << 300;
    QTest::newRow("read-only folder, values missing")
        << u"read-only"_s << u"[General]\nTotalTime=420\n"_s << 420;
    QTest::newRow("read-only folder, every value there") << u"read-only"_s << CompleteFile << 420;
}

// A home that may not be written (a school's mandatory profile, a folder that cannot be made):
// the settings load from the file or the defaults, the reason is kept to be said once, and the
// saves of the day neither fail nor touch anything.
void TestConfig::lockedDownHomeRunsWithoutKeeping()
{
    QFETCH(QString, home);
    QFETCH(QString, stored);
    QFETCH(int, total);
    const TempConfigHome temp;
    QString folder = QFileInfo(temp.KeyFile()).path();
    QString reason;
    // A pointer, because the object must outlive the branch that makes it and stays null in the
    // two rows where a file blocks the way.
    std::unique_ptr<TReadOnlyFolder> readOnly;
    QByteArray configHome = temp.Path().toUtf8();
    if (home == u"Norvane file"_s) {
        // Opening for writing creates a plain file where the path needs a folder. No folder can be
        // made under it, hence the ENOTDIR reason.
        QFile blocker(temp.Path() + u"/Norvane"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        reason = SystemErrorText(ENOTDIR);
    } else if (home == u"config under file"_s) {
        QFile blocker(temp.Path() + u"/profile"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        configHome = QFile::encodeName(blocker.fileName() + u"/.config"_s);
        folder = blocker.fileName() + u"/.config/Norvane/Vardule"_s;
        reason = SystemErrorText(ENOTDIR);
    } else {
        QVERIFY(QDir().mkpath(folder));
        if (!stored.isEmpty())
            temp.WriteKeyFile(stored);
        // The folder is locked only after the settings file is in it, as the file could not be
        // created afterwards.
        readOnly = std::make_unique<TReadOnlyFolder>(folder);
        // Some accounts, root for one, may write whatever the permissions say. The case cannot be
        // set up there, so the row is skipped and not failed.
        if (!readOnly->IsReadOnly())
            QSKIP("this system lets the folder be written whatever its permissions");
        reason = readOnly->Reason();
    }
    // This comes before the start so that the program looks in the home prepared above. Only the
    // row with the folder under a file uses another path than the temporary home.
    qputenv("XDG_CONFIG_HOME", configHome);
    const QByteArray before = FileBytes(temp.KeyFile());
    {
        const TConfigInstance instance(temp.Environment());
        // Checked first, because reading Folder or Reason from an empty optional is undefined.
        QVERIFY(Config->SettingsNotKept().has_value());
        QCOMPARE(Config->SettingsNotKept()->Folder, folder);
        QCOMPARE(Config->SettingsNotKept()->Reason, reason);
        QCOMPARE(int(Config->TotalTime->Seconds()), total);
        // This holds in every row: 30 is both the default and the value in CompleteFile.
        QCOMPARE(Config->InterBeepTime->Seconds(), 30u);

        // Closing saves as usual, and nothing fails: the teacher was told already.
        TWindowSettingRec window;
        window.Name = WindowSettingName(TWindowKind::MainWindow, QString(), 0);
        Config->TotalTime->SetSeconds(900);
        // The same sequence as an ordinary close: the group is opened, the window and the settings
        // are written, and Commit comes last. Any exception on the way would fail the test.
        TConfig::TSaveGroup save(*Config);
        Config->WriteWindowSetting(window);
        Config->SaveConfig();
        save.Commit();
    }
    QCOMPARE(FileBytes(temp.KeyFile()), before);
    if (readOnly)
        readOnly->Restore();
    // Hidden entries are listed too, so a temporary or lock file left by a failed save would show.
    // Where a file blocks the path the folder does not exist and the list is empty.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             stored.isEmpty() ? QStringList() : QStringList{u"4.conf"_s});
}

// The rule for a file that cannot be read is the same in a home that may not be written: the
// start stops, the file untouched.
void TestConfig::damagedFileInALockedHomeStillStops()
{
    const TempConfigHome home;
    const QString folder = QFileInfo(home.KeyFile()).path();
    QVERIFY(QDir().mkpath(folder));
    // The text must be in place before the folder is locked on the next line.
    home.WriteKeyFile(u"[General]\nTotalTime=cinq minutes\n"_s);
    const TReadOnlyFolder readOnly(folder);
    try {
        const TConfigInstance instance(home.Environment());
        QFAIL("the start must stop");
    } catch (const ESettingsFileError& e) {
        // The locked folder could also cause a write error, so the test checks that it was the
        // reading that stopped the start.
        QCOMPARE(e.Access(), TSettingsAccess::Read);
        QCOMPARE(e.File(), home.KeyFile());
    }
    QCOMPARE(Config, nullptr);
    // The damaged text is still there word for word, so its owner can correct it by hand.
    QCOMPARE(home.ReadKeyFile(), u"[General]\nTotalTime=cinq minutes\n"_s);
}

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_uConfig.moc"

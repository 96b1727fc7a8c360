// The options window over a real settings file, on an offscreen screen 1600 pixels wide (a width
// none of the fixed sizes matches) with a 1920-pixel projector on its right: the picker
// cancelled, a missing file, switching between the three sounds, choosing a file, a file that
// cannot be played, the warning time, the end and its flash, the size list, the screen list and
// saving.
#include "CueRecording.h"
#include "OffscreenScreens.h"
#include "UMain.h"
#include "WindowsFixture.h"
#include "uOptionsScreen.h"
#include "uVarduleApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <limits>

namespace {

// What a message box showed before the test closed it.
struct TBoxSeen
{
    // A test leaves this record empty until a box opens, so a box that never came fails the title,
    // text and icon checks as well as the count of boxes.
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// A file in the test's own folder: by default a short WAV tone that plays.
QString MakeSoundFile(const QTemporaryDir& dir, const QString& name,
                      const QByteArray& bytes = ToneWave({1, 1, 8000, 8}, 440, 0.05))
{
    // The folder is shared by the whole class, so writing to a name already there replaces the
    // file. fileGoneBadIsSaidOnPlay() relies on this to spoil a sound whose path is already in the
    // settings.
    return WriteFile(dir.filePath(name), bytes);
}

// The picker's answer as the teacher gives it: the file's path in the name field, then Return.
// QFileDialog::selectFile() alone is not enough: it leaves that field as it was while the field
// has the focus, which it may or may not have yet just after the picker is shown (Qt 6.8 gives it
// sooner), and the picker then stays open for ever. It still goes to the file's folder and drops
// the selection made at opening, which would otherwise win over the typed name.
void OpenInPicker(QFileDialog* dialog, const QString& path)
{
    dialog->selectFile(path);
    auto* name = Control<QLineEdit>(*dialog, u"fileNameEdit"_s);
    name->setText(path);
    // Return accepts the picker, which ends its modal loop and lets the code that opened it go on
    // with the path.
    QTest::keyClick(name, Qt::Key_Return);
}

// The radio button that edits a sound.
QString RadioOf(TSoundKind kind)
{
    // The final sound leaves the switch and takes the return below, so there is a value on every
    // path without a default label that would hide a kind added later from compiler warnings.
    switch (kind) {
    case TSoundKind::Beep:
        return u"rBtnBeepSound"_s;
    case TSoundKind::Warning:
        return u"rdBtnWarningSound"_s;
    case TSoundKind::Final:
        break;
    }
    return u"rdBtnFinalSound"_s;
}

// The stored keys of a sound's type and file.
std::pair<QString, QString> KeysOf(TSoundKind kind)
{
    switch (kind) {
    case TSoundKind::Beep:
        return {u"TypeBeepSound"_s, u"IntermediateBeepPath"_s};
    case TSoundKind::Warning:
        return {u"TypeWarningSound"_s, u"WarningBeepPath"_s};
    case TSoundKind::Final:
        break;
    }
    return {u"TypeFinalSound"_s, u"FinalBeepPath"_s};
}

// Settings text giving a sound the file type and a path.
QString FileSetting(TSoundKind kind, const QString& path)
{
    // For the beep and /a/b.wav this gives "TypeBeepSound=1", then
    // "IntermediateBeepPath=/a/b.wav", each ended by a newline, so the result can be joined to
    // other settings lines.
    const auto [type, file] = KeysOf(kind);
    return type + u"=1\n"_s + file + u'=' + path + u'\n';
}

// The end-of-run settings as Config holds them, by their stored names.
int EndSetting(const QString& name)
{
    // The flash comes back as 0 or 1 so that one integer column of the test data can serve the
    // three settings.
    if (name == u"WarningTime"_s)
        return Config->WarningTime;
    if (name == u"EndMode"_s)
        return Config->EndMode;
    if (name == u"EndFlash"_s)
        return Config->EndFlash ? 1 : 0;
    // A name misspelt in a data row ends the whole program here, rather than comparing some
    // unrelated value.
    qFatal("no end setting %s", qPrintable(name));
}

// The bytes of WAV files that cannot be played.
QByteArray WithRate(quint32 rate)
{
    // Only the sample rate changes: it is the 32-bit little-endian number at byte 24 of the
    // header. The samples and the other fields still describe 8000 Hz, so a refusal that names the
    // rate comes from that field.
    QByteArray wav = ToneWave({1, 1, 8000, 16}, 440, 0.05);
    qToLittleEndian(rate, wav.data() + 24);
    return wav;
}

// A floating-point WAV file of nearly 4 GiB of silence, which takes seconds to read through; it
// has holes for samples, and so takes no room on the disk.
QString MakeLongFloatFile(const QTemporaryDir& dir)
{
    // This is 256 bytes under 4 GiB, which leaves room for the 36 added to it for the size at byte
    // 4: 0xFFFFFF00 + 36 is 0xFFFFFF24 and still fits in 32 bits. It is also a multiple of 4, so
    // the data is a whole number of 32-bit samples, 1,073,741,760 of them.
    constexpr quint32 dataBytes = 0xFFFFFF00;
    // A tone of no length is asked for since only its 44-byte header is wanted; format 3 is
    // floating point. The two sizes in it are then rewritten by hand.
    QByteArray header = ToneWave({3, 1, 44100, 32}, 440, 0.0).left(44);
    // The size at byte 4 counts what follows the first 8 bytes: the remaining 36 of the header,
    // then the samples. The size at byte 40 counts the samples alone.
    qToLittleEndian(quint32(36 + dataBytes), header.data() + 4);
    qToLittleEndian(dataBytes, header.data() + 40);
    // longCheckShowsItsProgressAndCanBeStopped() ignores the path returned and relies on this name
    // being the one it has already given to the settings or the picker. Change the name in both
    // places or in neither.
    const QString path = WriteFile(dir.filePath(u"long.wav"_s), header);
    // Growing the file fills it with zero bytes, and four zero bytes are the float 0.0, hence the
    // silence. If the file cannot grow, the program ends, as a bare header would be checked too
    // quickly for the test to mean anything.
    if (!QFile::resize(path, 44 + qint64(dataBytes)))
        qFatal("cannot make the long file");
    return path;
}

} // namespace

// Qt Test runs these slots in the order declared, and a slot ending in _data fills the table for
// the test of the same name. Each test sets up its own TConfigFixture before it uses Config. The
// sound files are the one thing kept from test to test, so a test writes the files it needs
// itself, even under a name used earlier.
class TestOptionsScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placedUnderTheMainWindowWithItsCaption();
    void sizeListAndItsHint();
    void screenList_data();
    void screenList();
    void missingFileIsSaid_data();
    void missingFileIsSaid();
    void cancelledPickerFallsBackSilently();
    void chosenFileIsShownAndKept();
    void warningSoundChosenSavedAndShownAgain();
    void switchingSoundsShowsEachOnesChoice();
    void clickingThePathPicksTheEditedSoundsFile();
    void unplayableFileIsSaid_data();
    void unplayableFileIsSaid();
    void fileGoneBadIsSaidOnPlay_data();
    void fileGoneBadIsSaidOnPlay();
    void longCheckShowsItsProgressAndCanBeStopped_data();
    void longCheckShowsItsProgressAndCanBeStopped();
    void storedEndChoicesShown_data();
    void storedEndChoicesShown();
    void endChoicesGoToConfig_data();
    void endChoicesGoToConfig();
    void okSavesEveryChange_data();
    void okSavesEveryChange();
    void failedSaveIsShownAndTheWindowStays_data();
    void failedSaveIsShownAndTheWindowStays();

private:
    // The folder and the sounds in it are deleted with the test object, after the last test.
    QTemporaryDir FFiles;
};

void TestOptionsScreen::placedUnderTheMainWindowWithItsCaption()
{
    TConfigFixture config;
    TMain main(*Config);
    main.show();
    // The main window has to be in its place before the options window is built: that window is
    // never shown here, so the position checked below is the one its constructor worked out.
    main.move(50, 100);
    TOptionsScreen options(*Config, &main);
    QCOMPARE(options.windowTitle(), u"Vardule 4.2 - Ecran d'options"_s);
    // The frame's height is used, so the title bar counts where there is one. With a frame 200
    // pixels high, the options window would start at 100 + 200 + 4 = 304.
    QCOMPARE(options.pos(), QPoint(50, 100 + main.frameGeometry().height() + 4));
    QCOMPARE(options.size(), QSize(287, 244));
    // The window opens on the final sound. The tests of the other two sounds therefore click a
    // radio button first.
    QCOMPARE(options.SoundKind(), TSoundKind::Final);
    QVERIFY(Control<QRadioButton>(options, u"rdBtnFinalSound"_s)->isChecked());
}

void TestOptionsScreen::sizeListAndItsHint()
{
    // The setting holds a place in the list, counted from 0, and not a width: 4 is 1280x1024.
    TConfigFixture config(u"UserScreenSize=4\n"_s);
    TOptionsScreen options(*Config, nullptr);
    auto* sizes = Control<QComboBox>(options, u"SizeComboBox"_s);
    QStringList names;
    for (int i = 0; i < sizes->count(); ++i)
        names << sizes->itemText(i);
    QCOMPARE(names, (QStringList{u"640x480"_s, u"800x600"_s, u"1024x768"_s, u"1152x864"_s,
                                 u"1280x1024"_s, u"Largeur de l'écran"_s}));
    QCOMPARE(sizes->currentIndex(), 4);
    // The hint gives a height only when the width is that of a fixed size. 1600 matches none of
    // them, so the width stands alone, while 1152 in the next check brings back 1152x864.
    QCOMPARE(sizes->toolTip(), u"Taille réelle de l'écran: 1600 pixels"_s);
    QCOMPARE(ScreenSizeHint(1152), u"Taille réelle de l'écran: 1152x864 pixels"_s);

    // The choice reaches Config straight away, with no OK. The first and last entries are tried,
    // so both ends of the list are shown to map to their own index.
    sizes->setCurrentIndex(0);
    QCOMPARE(Config->UserScreenSize, quint8(0));
    sizes->setCurrentIndex(5);
    QCOMPARE(Config->UserScreenSize, quint8(5));
}

void TestOptionsScreen::screenList_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("hint");
    // With nothing stored, and also with a name no screen has, the list shows the screen the main
    // window is on, and the hint follows the screen shown.
    QTest::newRow("none stored: the main window's") << QString() << u"DP-0"_s << u"1600"_s;
    QTest::newRow("the projector") << u"HDMI-1"_s << u"HDMI-1"_s << u"1920"_s;
    QTest::newRow("a screen unplugged since") << u"VGA-9"_s << u"DP-0"_s << u"1600"_s;
}

void TestOptionsScreen::screenList()
{
    QFETCH(QString, stored);
    // The first row leaves the key out altogether, which is not the same as a key with an empty
    // value.
    TConfigFixture config(stored.isEmpty() ? QString() : u"DisplayScreen="_s + stored + u'\n');
    TMain main(*Config);
    main.show();
    TOptionsScreen options(*Config, &main);
    auto* screens = Control<QComboBox>(options, u"ScreenComboBox"_s);
    QStringList names;
    for (int i = 0; i < screens->count(); ++i)
        names << screens->itemText(i);
    QCOMPARE(names, (QStringList{u"DP-0 — 1600 × 1200"_s, u"HDMI-1 — 1920 × 1080"_s}));
    // The entry's text carries the size as well, so the bare name that the settings use is read
    // from the entry's data.
    QTEST(screens->currentData().toString(), "shown");
    QFETCH(QString, hint);
    QCOMPARE(Control<QComboBox>(options, u"SizeComboBox"_s)->toolTip(),
             u"Taille réelle de l'écran: "_s + hint + u" pixels"_s);

    // Opened and closed without a choice: what was stored stays, a name no screen has included.
    Control<QPushButton>(options, u"BitBtn1"_s)->click();
    // For VGA-9 the list showed DP-0, yet VGA-9 is still what the file holds: OK must not save a
    // screen the window merely fell back on. In the first row the key is still absent and reads as
    // an empty string.
    QCOMPARE(config.Stored(u"DisplayScreen"_s).toString(), stored);

    // The projector chosen, and saved by OK.
    TOptionsScreen again(*Config, &main);
    auto* list = Control<QComboBox>(again, u"ScreenComboBox"_s);
    // In the projector's row the list already stands on the second entry, where Down would go
    // nowhere. Starting from the first makes the key press a real change in all three rows. A key
    // press also makes QComboBox emit its activated signal, which setCurrentIndex() does not.
    list->setCurrentIndex(0);
    QTest::keyClick(list, Qt::Key_Down); // as the teacher picks it
    QCOMPARE(Config->DisplayScreen, u"HDMI-1"_s);
    // The hint has to follow the new choice at once: the projector's 1920 pixels replace the 1600
    // of the main window's screen.
    QCOMPARE(Control<QComboBox>(again, u"SizeComboBox"_s)->toolTip(),
             u"Taille réelle de l'écran: 1920 pixels"_s);
    Control<QPushButton>(again, u"BitBtn1"_s)->click();
    QCOMPARE(config.Stored(u"DisplayScreen"_s).toString(), u"HDMI-1"_s);
}

void TestOptionsScreen::missingFileIsSaid_data()
{
    QTest::addColumn<TSoundKind>("kind");
    // The final sound's, as the window opens on it; the others' when their button is chosen.
    QTest::newRow("final sound, at opening") << TSoundKind::Final;
    QTest::newRow("beep, when chosen") << TSoundKind::Beep;
    QTest::newRow("warning sound, when chosen") << TSoundKind::Warning;
}

void TestOptionsScreen::missingFileIsSaid()
{
    QFETCH(TSoundKind, kind);
    // No test creates a file of this name in the shared folder, so it is missing in every row.
    const QString missing = FFiles.filePath(u"parti.wav"_s);
    TConfigFixture config(FileSetting(kind, missing));
    TBoxSeen seen;
    // The watch has to exist before the window does. For the final sound the box opens from within
    // the constructor, and a modal box with nobody to close it would stop the test there.
    TModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
    });
    TOptionsScreen options(*Config, nullptr);
    // A missing beep or warning sound must not be reported at opening, which the count of 0
    // checks. It is reported when its radio button is clicked, and the click needs a window on
    // screen.
    if (kind != TSoundKind::Final) {
        QCOMPARE(watch.Seen(), 0);
        options.show();
        QTest::mouseClick(Control<QRadioButton>(options, RadioOf(kind)), Qt::LeftButton);
    }
    QCOMPARE(watch.Seen(), 1);
    QCOMPARE(seen.title, u"Avertissement"_s);
    QCOMPARE(seen.text, u"Impossible de trouver le fichier \""_s + missing + u"\"."_s);
    QCOMPARE(seen.icon, QMessageBox::Warning);

    // Only the type goes back to the built-in sound, 0. The path is kept in Config although
    // nothing is found there.
    QCOMPARE(Config->SoundType(kind), 0);
    QCOMPARE(Config->SoundPath(kind), missing);
    QCOMPARE(Control<QComboBox>(options, u"SoundComboBox"_s)->currentText(), u"Son interne"_s);
    QVERIFY(Control<QLabel>(options, u"StaticFile"_s)->isHidden());
}

void TestOptionsScreen::cancelledPickerFallsBackSilently()
{
    TConfigFixture config;
    TOptionsScreen options(*Config, nullptr);
    options.show();
    QTest::mouseClick(Control<QRadioButton>(options, u"rBtnBeepSound"_s), Qt::LeftButton);
    QCOMPARE(options.SoundKind(), TSoundKind::Beep);

    // It starts at a value no type has, so if the picker never opened the check below fails
    // instead of passing on a leftover 0 or 1.
    int typeWhilePicking = -1;
    QString pickerTitle;
    // Choosing the file type opens the picker, and setCurrentIndex() does not return until it
    // closes. The answer has to be ready beforehand, which is why the watch comes first.
    TModalWatch<QFileDialog> picker([&](QFileDialog* dialog) {
        typeWhilePicking = Config->TypeBeepSound;
        pickerTitle = dialog->windowTitle();
        dialog->reject();
    });
    // No box is expected. Closing one that does open lets the test go on and fail on the count
    // instead of waiting for ever.
    TModalWatch<QMessageBox> boxes([](QMessageBox* box) { box->accept(); });
    Control<QComboBox>(options, u"SoundComboBox"_s)->setCurrentIndex(1);

    QCOMPARE(picker.Seen(), 1);
    QCOMPARE(pickerTitle, u"Sélectionnez le fichier pour le son des beeps"_s);
    // The type is already 1 while the picker is open, so a cancelled choice has to be undone
    // afterwards: Config and the list are both back at 0 below.
    QCOMPARE(typeWhilePicking, 1);
    QCOMPARE(boxes.Seen(), 0);
    QCOMPARE(Config->TypeBeepSound, 0);
    QCOMPARE(Control<QComboBox>(options, u"SoundComboBox"_s)->currentIndex(), 0);
    QVERIFY(Control<QLabel>(options, u"StaticFile"_s)->isHidden());
}

void TestOptionsScreen::chosenFileIsShownAndKept()
{
    TConfigFixture config;
    const QString chosen = MakeSoundFile(FFiles, u"fin.wav"_s);
    TOptionsScreen options(*Config, nullptr);
    options.show();
    QString pickerTitle;
    TModalWatch<QFileDialog> picker([&](QFileDialog* dialog) {
        pickerTitle = dialog->windowTitle();
        OpenInPicker(dialog, chosen);
    });
    // When this returns the picker has been answered and closed, so Config and the label can be
    // checked directly.
    Control<QComboBox>(options, u"SoundComboBox"_s)->setCurrentIndex(1);

    QCOMPARE(pickerTitle, u"Sélectionnez le fichier pour le Son final"_s);
    QCOMPARE(Config->TypeFinalSound, 1);
    QCOMPARE(Config->FinalBeepPath, chosen);
    auto* label = Control<QLabel>(options, u"StaticFile"_s);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), chosen);
    // The tooltip holds the path too, and is checked apart from the text, since a hidden label can
    // still have one.
    QCOMPARE(label->toolTip(), chosen);
}

void TestOptionsScreen::warningSoundChosenSavedAndShownAgain()
{
    const QString chosen = MakeSoundFile(FFiles, u"carillon.wav"_s);
    // The fixture is given settings without a group heading, as in the other tests, while the file
    // that OK writes starts with one. It is cut off before the text is used again.
    const QString general = u"[General]\n"_s;
    QString saved; // the settings file after OK
    {
        // This block ends the first fixture and its window before the second pair is made. What
        // the second window shows can then come only from the saved text.
        TConfigFixture config;
        TOptionsScreen options(*Config, nullptr);
        options.show();
        QTest::mouseClick(Control<QRadioButton>(options, u"rdBtnWarningSound"_s), Qt::LeftButton);
        QCOMPARE(options.SoundKind(), TSoundKind::Warning);
        QString pickerTitle;
        TModalWatch<QFileDialog> picker([&](QFileDialog* dialog) {
            pickerTitle = dialog->windowTitle();
            OpenInPicker(dialog, chosen);
        });
        Control<QComboBox>(options, u"SoundComboBox"_s)->setCurrentIndex(1);
        QCOMPARE(pickerTitle, u"Sélectionnez le fichier pour le son d'avertissement"_s);
        QCOMPARE(Config->TypeWarningSound, 1);
        QCOMPARE(Config->WarningBeepPath, chosen);
        // The other two sounds are left as they were.
        QCOMPARE(Config->TypeFinalSound, 0);
        QCOMPARE(Config->TypeBeepSound, 0);
        QCOMPARE(Config->FinalBeepPath, QString());
        QCOMPARE(Config->IntermediateBeepPath, QString());
        Control<QPushButton>(options, u"BitBtn1"_s)->click();
        QCOMPARE(config.Stored(u"TypeWarningSound"_s).toInt(), 1);
        QCOMPARE(config.Stored(u"WarningBeepPath"_s).toString(), chosen);
        // The text is copied out here because the fixture that owns the file goes at the end of
        // the block.
        saved = config.Home().ReadKeyFile();
    }

    // Opened again on the settings read back from that file.
    QVERIFY2(saved.startsWith(general), qPrintable(saved));
    TConfigFixture reread(saved.mid(general.size()));
    TOptionsScreen again(*Config, nullptr);
    again.show();
    // The new window opens on the final sound, whatever was edited last, so the warning sound has
    // to be picked again to see its choice.
    QTest::mouseClick(Control<QRadioButton>(again, u"rdBtnWarningSound"_s), Qt::LeftButton);
    QCOMPARE(Control<QComboBox>(again, u"SoundComboBox"_s)->currentIndex(), 1);
    QCOMPARE(Control<QLabel>(again, u"StaticFile"_s)->text(), chosen);
    QVERIFY(Control<QLabel>(again, u"StaticFile"_s)->isVisible());
}

void TestOptionsScreen::switchingSoundsShowsEachOnesChoice()
{
    const QString final = MakeSoundFile(FFiles, u"gong.wav"_s);
    const QString warning = MakeSoundFile(FFiles, u"carillon.wav"_s);
    // The beep has a path to a file that does not exist but uses the built-in sound, type 0. Such
    // a path must raise no complaint and must outlive the switching.
    TConfigFixture config(u"TypeFinalSound=1\nFinalBeepPath="_s + final +
                          u"\nTypeBeepSound=0\nIntermediateBeepPath=/nulle/part.wav\n"_s +
                          FileSetting(TSoundKind::Warning, warning));
    // Switching sounds moves the type list from code. If the window took that for the teacher
    // choosing a file, a picker would open; this one is cancelled so that the count at the end can
    // tell.
    TModalWatch<QFileDialog> picker([](QFileDialog* dialog) { dialog->reject(); });
    TOptionsScreen options(*Config, nullptr);
    options.show();
    auto* types = Control<QComboBox>(options, u"SoundComboBox"_s);
    auto* label = Control<QLabel>(options, u"StaticFile"_s);
    QCOMPARE(types->currentIndex(), 1);
    QCOMPARE(label->text(), final);

    QTest::mouseClick(Control<QRadioButton>(options, u"rBtnBeepSound"_s), Qt::LeftButton);
    QCOMPARE(types->currentIndex(), 0);
    QVERIFY(label->isHidden());
    // The label is hidden for the built-in sound, yet its tooltip already has the beep's path and
    // not the final sound's.
    QCOMPARE(label->toolTip(), u"/nulle/part.wav"_s);

    QTest::mouseClick(Control<QRadioButton>(options, u"rdBtnWarningSound"_s), Qt::LeftButton);
    QCOMPARE(options.SoundKind(), TSoundKind::Warning);
    QCOMPARE(types->currentIndex(), 1);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), warning);

    // Going back to the first sound shows that its type and path were not overwritten by the two
    // shown in between.
    QTest::mouseClick(Control<QRadioButton>(options, u"rdBtnFinalSound"_s), Qt::LeftButton);
    QCOMPARE(types->currentIndex(), 1);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), final);

    // No sound's settings changed, and no picker opened.
    QCOMPARE(picker.Seen(), 0);
    QCOMPARE(Config->TypeWarningSound, 1);
    QCOMPARE(Config->WarningBeepPath, warning);
    QCOMPARE(Config->TypeFinalSound, 1);
    QCOMPARE(Config->FinalBeepPath, final);
    QCOMPARE(Config->TypeBeepSound, 0);
    QCOMPARE(Config->IntermediateBeepPath, u"/nulle/part.wav"_s);
}

void TestOptionsScreen::clickingThePathPicksTheEditedSoundsFile()
{
    const QString before = MakeSoundFile(FFiles, u"bip1.wav"_s);
    const QString after = MakeSoundFile(FFiles, u"bip2.wav"_s);
    TConfigFixture config(u"TypeBeepSound=1\nIntermediateBeepPath="_s + before + u'\n');
    TOptionsScreen options(*Config, nullptr);
    options.show();
    QTest::mouseClick(Control<QRadioButton>(options, u"rBtnBeepSound"_s), Qt::LeftButton);
    auto* label = Control<QLabel>(options, u"StaticFile"_s);
    QCOMPARE(label->text(), before);

    QString pickerTitle;
    QStringList filters;
    QString initial;
    // The filters and the first selection are read before OpenInPicker() runs, as that changes the
    // selection. value(0) gives an empty string when nothing is selected, so the comparison fails
    // without a crash.
    TModalWatch<QFileDialog> picker([&](QFileDialog* dialog) {
        pickerTitle = dialog->windowTitle();
        filters = dialog->nameFilters();
        initial = dialog->selectedFiles().value(0);
        OpenInPicker(dialog, after);
    });
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(pickerTitle, u"Sélectionnez le fichier pour le son des beeps"_s);
    // WAV files only, starting on the sound's own file.
    QCOMPARE(filters, QStringList{u"Fichier son (*.wav)"_s});
    QCOMPARE(initial, before);
    QCOMPARE(Config->IntermediateBeepPath, after);
    QCOMPARE(label->text(), after);
    QCOMPARE(label->toolTip(), after);
    // The window opened on the final sound, and a new path sent to the wrong sound would end up
    // here.
    QCOMPARE(Config->FinalBeepPath, QString());
}

void TestOptionsScreen::unplayableFileIsSaid_data()
{
    QTest::addColumn<TSoundKind>("kind");
    QTest::addColumn<bool>("byLabel");     // chosen by clicking the path, not with the list
    QTest::addColumn<QByteArray>("bytes"); // of the file chosen
    QTest::addColumn<QString>("why");      // the reason the warning gives, empty for none

    // A good file with a field of its header changed.
    auto with = [](int offset, quint32 value, int bytes = 4,
                   QByteArray wav = ToneWave({1, 1, 8000, 16}, 440, 0.05)) {
        // The value goes in with its lowest byte first, as WAV headers have it: with(20, 0x55, 2)
        // writes 55 then 00 at bytes 20 and 21. The array is passed by value, so the default stays
        // good, and one call can be nested in another to change two fields.
        for (int i = 0; i < bytes; ++i)
            wav[offset + i] = char((value >> (8 * i)) & 0xFF);
        return wav;
    };
    // One sample out of 2205 is spoiled: 40 bytes past the 44 of the header is the eleventh 4-byte
    // float. A check that looked at the first sample alone would miss it.
    QByteArray notNumbers = ToneWave({3, 1, 44100, 32}, 440, 0.05);
    qToLittleEndian(std::numeric_limits<float>::quiet_NaN(), notNumbers.data() + 44 + 40);
    // The numbers in the messages are written the French way. Letting QLocale group the digits
    // avoids typing its separator by hand in the expected texts.
    const QLocale french(QLocale::French, QLocale::France);
    const QString rates =
        u"n'est pas entre %1 et %2 Hz."_s.arg(french.toString(1000), french.toString(384000));
    // The whole table is run twice, as the list and a click on the path are two ways to the same
    // picker and must give the same verdict.
    for (const bool byLabel : {false, true}) {
        auto row = [&](const char* name, TSoundKind kind = TSoundKind::Beep) -> QTestData& {
            // The way chosen is part of the row's name, which keeps the names apart between the
            // two passes. The first two columns are filled here; the caller adds the bytes and
            // then the reason, in the order the columns were declared.
            return QTest::addRow("%s, %s", byLabel ? "path clicked" : "list", name)
                   << kind << byLabel;
        };
        row("24-bit stereo plays") << ToneWave({1, 2, 96000, 24}, 440, 0.05) << QString();
        row("float plays") << ToneWave({3, 1, 44100, 32}, 440, 0.05) << QString();
        row("sizes left unknown, as a program writing to a pipe does, plays")
            << with(40, 0xFFFFFFFF, 4, with(4, 0xFFFFFFFF)) << QString();
        row("not a WAV") << "Ceci n'est pas un son."_ba << u"Ce n'est pas un fichier WAV."_s;
        row("MP3 inside") << with(20, 0x55, 2) << u"Le son y est compressé au format MP3."_s;
        row("A-law inside") << with(20, 6, 2) << u"Le son y est compressé au format A-law."_s;
        row("16-bit at 2 Hz") << WithRate(2) << u"Sa fréquence d'échantillonnage, 2 Hz, "_s + rates;
        // This is the largest rate the 32-bit field can hold. The u suffix keeps the number
        // unsigned, so that it is printed as 4,294,967,295 and not as -1.
        row("4,294,967,295 Hz") << WithRate(0xFFFFFFFF)
                                << u"Sa fréquence d'échantillonnage, "_s +
                                       french.toString(0xFFFFFFFFu) + u" Hz, "_s + rates;
        // Ten channels of 16 bits take 20 bytes per frame, so the frame size at byte 32 is changed
        // along with the channel count at byte 22. The header then agrees with itself, and the
        // count alone is at fault.
        row("10 channels") << with(32, 20, 2, with(22, 10, 2))
                           << u"Il a 10 canaux; Vardule en joue 8 au plus."_s;
        // Cutting at 44 bytes leaves a whole header and no samples. The row cut at 30 stops inside
        // the format fields, which begin at byte 20, and gets a different message.
        row("no sound") << ToneWave({1, 1, 8000, 16}, 440, 0.05).left(44)
                        << u"Il ne contient aucun son."_s;
        row("floats that are not numbers")
            << notNumbers << u"Ses échantillons ne sont pas des nombres: le fichier est abîmé."_s;
        row("cut short in its header") << ToneWave({1, 1, 8000, 16}, 440, 0.05).left(30)
                                       << u"Le fichier est abîmé ou incomplet."_s;
        // The warning's sound is checked as the beep is.
        row("warning sound, 24-bit stereo plays", TSoundKind::Warning)
            << ToneWave({1, 2, 96000, 24}, 440, 0.05) << QString();
        row("warning sound, not a WAV", TSoundKind::Warning)
            << "Ceci n'est pas un son."_ba << u"Ce n'est pas un fichier WAV."_s;
        row("warning sound, 16-bit at 2 Hz", TSoundKind::Warning)
            << WithRate(2) << u"Sa fréquence d'échantillonnage, 2 Hz, "_s + rates;
    }
}

void TestOptionsScreen::unplayableFileIsSaid()
{
    QFETCH(TSoundKind, kind);
    QFETCH(bool, byLabel);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);

    const QString good = MakeSoundFile(FFiles, u"bon.wav"_s);
    const QString chosen = MakeSoundFile(FFiles, u"choisi.wav"_s, bytes);
    // A click on the path needs a visible label, so the sound starts with a good file. The list
    // needs the opposite: it starts at the built-in sound, since setting the index to 1 when it is
    // already 1 would signal nothing.
    TConfigFixture config(byLabel ? FileSetting(kind, good) : QString());
    TOptionsScreen options(*Config, nullptr);
    options.show();
    QTest::mouseClick(Control<QRadioButton>(options, RadioOf(kind)), Qt::LeftButton);
    TModalWatch<QFileDialog> picker([&](QFileDialog* dialog) { OpenInPicker(dialog, chosen); });
    TBoxSeen seen;
    TModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
    });
    auto* label = Control<QLabel>(options, u"StaticFile"_s);
    if (byLabel)
        QTest::mouseClick(label, Qt::LeftButton);
    else
        Control<QComboBox>(options, u"SoundComboBox"_s)->setCurrentIndex(1);
    QCOMPARE(picker.Seen(), 1);
    // The path chosen is stored whether or not the file can be played; the verdict shows in the
    // type alone.
    QCOMPARE(Config->SoundPath(kind), chosen);

    if (why.isEmpty()) {
        QCOMPARE(watch.Seen(), 0);
        QCOMPARE(Config->SoundType(kind), 1);
        QVERIFY(label->isVisible());
        return;
    }
    // Said as a missing file is, and back to the built-in sound.
    QCOMPARE(watch.Seen(), 1);
    QCOMPARE(seen.title, u"Avertissement"_s);
    QCOMPARE(seen.text, u"Impossible de jouer le fichier \""_s + chosen + u"\". "_s + why +
                            u"\nChoisissez un fichier WAV non compressé (PCM)."_s);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(Config->SoundType(kind), 0);
    QCOMPARE(Control<QComboBox>(options, u"SoundComboBox"_s)->currentText(), u"Son interne"_s);
    QVERIFY(label->isHidden());
    // Every row edits the beep or the warning sound, so the final sound must still be the built-in
    // one.
    QCOMPARE(Config->TypeFinalSound, 0);
}

void TestOptionsScreen::fileGoneBadIsSaidOnPlay_data()
{
    QTest::addColumn<TSoundKind>("kind");
    QTest::newRow("final sound") << TSoundKind::Final;
    QTest::newRow("warning sound") << TSoundKind::Warning;
}

void TestOptionsScreen::fileGoneBadIsSaidOnPlay()
{
    QFETCH(TSoundKind, kind);
    const QString chosen = MakeSoundFile(FFiles, u"fin.wav"_s);
    TConfigFixture config(FileSetting(kind, chosen));
    TOptionsScreen options(*Config, nullptr);
    options.show();
    QTest::mouseClick(Control<QRadioButton>(options, RadioOf(kind)), Qt::LeftButton);
    TBoxSeen seen;
    TModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
    });
    auto* play = Control<QPushButton>(options, u"BtnPlaySound"_s);
    // The file is still good, so the first play must be silent about it. This shows that the
    // warnings below come from what happens to the file and not from the button.
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(watch.Seen(), 0);

    // Saved over by another program with a rate no sound card plays.
    MakeSoundFile(FFiles, u"fin.wav"_s, WithRate(2));
    // The path has not changed, so the warning shows that the file is looked at again on each play
    // and that an earlier good result is not reused.
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(watch.Seen(), 1);
    QCOMPARE(seen.title, u"Avertissement"_s);
    // The comparison stops after the rate: the full wording, with its range and advice, is covered
    // by unplayableFileIsSaid().
    QVERIFY2(seen.text.startsWith(u"Impossible de jouer le fichier \""_s + chosen +
                                  u"\". Sa fréquence d'échantillonnage, 2 Hz,"_s),
             qPrintable(seen.text));
    // Then deleted.
    QVERIFY(QFile::remove(chosen));
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(watch.Seen(), 2);
    QCOMPARE(seen.text, u"Impossible de trouver le fichier \""_s + chosen + u"\"."_s);
    // The choice is the teacher's to change: it stays.
    QCOMPARE(Config->SoundType(kind), 1);
    QCOMPARE(Config->SoundPath(kind), chosen);
}

void TestOptionsScreen::longCheckShowsItsProgressAndCanBeStopped_data()
{
    QTest::addColumn<bool>("played"); // the file was set before, and played; otherwise chosen
    QTest::newRow("chosen") << false;
    QTest::newRow("played") << true;
}

void TestOptionsScreen::longCheckShowsItsProgressAndCanBeStopped()
{
    QFETCH(bool, played);
    // A short file stands at this path at first, so that opening the window and clicking the
    // beep's button finish at once. The long one takes its place just before the check under test.
    const QString path = MakeSoundFile(FFiles, u"long.wav"_s);
    TConfigFixture config(played ? FileSetting(TSoundKind::Beep, path) : QString());
    TOptionsScreen options(*Config, nullptr);
    options.show();
    TModalWatch<QFileDialog> picker([&](QFileDialog* dialog) { OpenInPicker(dialog, path); });
    TModalWatch<QMessageBox> boxes([](QMessageBox* box) { box->accept(); });
    QTest::mouseClick(Control<QRadioButton>(options, RadioOf(TSoundKind::Beep)), Qt::LeftButton);
    // Saved over by a file that takes seconds to check.
    MakeLongFloatFile(FFiles);
    // The window keeps answering: the progress is seen moving, then the teacher stops it.
    QPointer<QProgressDialog> shown;
    QString title;
    // Unlike the other watches this one leaves its dialog open and only notes it. The timer below
    // closes it once it has been seen to move.
    TModalWatch<QProgressDialog> progress([&](QProgressDialog* dialog) {
        shown = dialog;
        title = dialog->windowTitle();
    });
    // It stays at -1 if no progress was ever seen, and the range check at the end then fails.
    int seenValue = -1;
    QTimer stopper;
    // The click or the list change further down does not return while the file is being checked,
    // so this can run only if the check lets events through. That is how the test proves the
    // window keeps answering.
    QObject::connect(&stopper, &QTimer::timeout, &stopper, [&] {
        // The guarded pointer turns null if the dialog is destroyed, and the visibility test
        // prevents a second click once it is stopped. Waiting for a value above 0 makes sure
        // progress was made before the stop.
        if (shown != nullptr && shown->isVisible() && shown->value() > 0) {
            seenValue = shown->value();
            // The one button in a progress dialog is its cancel button, so it can be found by type
            // without a name.
            QTest::mouseClick(shown->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    stopper.start(10);
    if (played)
        QTest::mouseClick(Control<QPushButton>(options, u"BtnPlaySound"_s), Qt::LeftButton);
    else
        Control<QComboBox>(options, u"SoundComboBox"_s)->setCurrentIndex(1);

    QCOMPARE(progress.Seen(), 1);
    QCOMPARE(title, u"Vérification du son"_s);
    QVERIFY2(seenValue > 0 && seenValue < 1000, qPrintable(QString::number(seenValue)));
    // Stopped, nothing is said, and the choice stays: the first cue checks the file.
    QCOMPARE(boxes.Seen(), 0);
    // The file has been neither accepted nor refused, so the type stays 1; going back to the
    // built-in sound is for files found to be bad.
    QCOMPARE(Config->SoundType(TSoundKind::Beep), 1);
    QCOMPARE(Config->SoundPath(TSoundKind::Beep), path);
}

void TestOptionsScreen::storedEndChoicesShown_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("flash");
    QTest::newRow("first start") << QString() << 0 << u"Arrêter et prévenir"_s << true;
    QTest::newRow("5 minutes, overtime, no flash") << u"WarningTime=300\nEndMode=1\nEndFlash=0\n"_s
                                                   << 5 << u"Compter le dépassement"_s << false;
    QTest::newRow("an hour") << u"WarningTime=3600\n"_s << 60 << u"Arrêter et prévenir"_s << true;
    // Edited by hand: shown as the run will use it.
    QTest::newRow("150 s, end mode 4")
        << u"WarningTime=150\nEndMode=4\n"_s << 2 << u"Compter le dépassement"_s << true;
}

void TestOptionsScreen::storedEndChoicesShown()
{
    QFETCH(QString, stored);
    QFETCH(int, minutes);
    QFETCH(QString, end);
    QFETCH(bool, flash);
    TConfigFixture config(stored);
    // The text is taken before the window is built, so that a write during the constructor would
    // show up as well as one made later.
    const QString before = config.Home().ReadKeyFile();
    TOptionsScreen options(*Config, nullptr);
    options.show();

    auto* warning = Control<QComboBox>(options, u"WarningComboBox"_s);
    // One entry for no warning, then one for each minute from 1 to 60. The index is therefore the
    // number of minutes, which the check of currentIndex() below uses.
    QCOMPARE(warning->count(), 61);
    QCOMPARE(warning->itemText(0), u"Aucun"_s);
    QCOMPARE(warning->itemText(1), u"1 minute"_s);
    QCOMPARE(warning->itemText(2), u"2 minutes"_s);
    QCOMPARE(warning->itemText(60), u"60 minutes"_s);
    QCOMPARE(warning->currentIndex(), minutes);
    auto* endMode = Control<QComboBox>(options, u"EndModeComboBox"_s);
    QCOMPARE(endMode->count(), 2);
    QCOMPARE(endMode->itemText(0), u"Arrêter et prévenir"_s);
    QCOMPARE(endMode->itemText(1), u"Compter le dépassement"_s);
    QCOMPARE(endMode->currentText(), end);
    auto* flashBox = Control<QCheckBox>(options, u"EndFlashCheckBox"_s);
    QCOMPARE(flashBox->text(), u"Clignoter à la fin"_s);
    QCOMPARE(flashBox->isChecked(), flash);
    // Showing them changes nothing: Config is as loaded, and the file as it was.
    QCOMPARE(Config->WarningTime, minutes * 60);
    // Config already holds what is shown. In the row edited by hand, 150 seconds have become 2
    // minutes, or 120, rounded down and not to the nearest, and end mode 4 has become 1.
    QCOMPARE(Config->EndMode, endMode->currentIndex());
    QCOMPARE(Config->EndFlash, flash);
    // The file keeps its own text even where Config differs: a stored 150 is still 150 after the
    // window has shown 2 minutes.
    QCOMPARE(config.Home().ReadKeyFile(), before);
}

void TestOptionsScreen::endChoicesGoToConfig_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("choice"); // a list's index; for the check box, clicks
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("value");
    QTest::newRow("a warning 5 minutes before")
        << QString() << u"WarningComboBox"_s << 5 << u"WarningTime"_s << 300;
    QTest::newRow("a warning an hour before")
        << QString() << u"WarningComboBox"_s << 60 << u"WarningTime"_s << 3600;
    // A warning has to be stored first in this row: the list starts at no warning when the file is
    // empty, and choosing that entry would change nothing.
    QTest::newRow("no warning any more")
        << u"WarningTime=600\n"_s << u"WarningComboBox"_s << 0 << u"WarningTime"_s << 0;
    QTest::newRow("count the overtime")
        << QString() << u"EndModeComboBox"_s << 1 << u"EndMode"_s << 1;
    QTest::newRow("stop again") << u"EndMode=1\n"_s << u"EndModeComboBox"_s << 0 << u"EndMode"_s
                                << 0;
    QTest::newRow("no flash") << QString() << u"EndFlashCheckBox"_s << 1 << u"EndFlash"_s << 0;
    // The box starts unticked here, so one click ticks it. The same single click in the row before
    // unticks it, and the two clicks of the next row bring it back to where it began.
    QTest::newRow("flash again") << u"EndFlash=0\n"_s << u"EndFlashCheckBox"_s << 1 << u"EndFlash"_s
                                 << 1;
    QTest::newRow("flash, off and on")
        << QString() << u"EndFlashCheckBox"_s << 2 << u"EndFlash"_s << 1;
}

// Each choice goes into Config at once, as the teacher makes it, and OK keeps it.
void TestOptionsScreen::endChoicesGoToConfig()
{
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(int, choice);
    QFETCH(QString, setting);
    QFETCH(int, value);
    TConfigFixture config(stored);
    TOptionsScreen options(*Config, nullptr);
    options.show();
    // findChild() gives null when no list has this name, which is how the check box's rows are
    // told apart from the lists'.
    if (auto* list = options.findChild<QComboBox*>(control)) {
        list->setCurrentIndex(choice);
    } else {
        for (int click = 0; click < choice; ++click)
            QTest::mouseClick(Control<QCheckBox>(options, control), Qt::LeftButton);
    }
    // This is checked before OK is clicked, so it is the control itself that must have changed
    // Config.
    QCOMPARE(EndSetting(setting), value);
    Control<QPushButton>(options, u"BitBtn1"_s)->click();
    QCOMPARE(config.Stored(setting).toInt(), value);
}

void TestOptionsScreen::okSavesEveryChange_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("saved");
    QTest::newRow("OK") << u"ok"_s << true;
    QTest::newRow("Enter") << u"enter"_s << true;
    // Esc saves and accepts just as OK does. A plain QDialog would reject, so this row guards
    // behaviour that the window has to provide itself.
    QTest::newRow("Esc") << u"escape"_s << true;
    QTest::newRow("title bar's close") << u"close"_s << false;
}

void TestOptionsScreen::okSavesEveryChange()
{
    QFETCH(QString, how);
    TConfigFixture config(u"UserScreenSize=2\n"_s);
    TOptionsScreen options(*Config, nullptr);
    int result = -1;
    // exec() returns only when the window closes, so the work on the window is handed to the watch
    // first and done while exec() runs.
    TModalWatch<TOptionsScreen> watch([&](TOptionsScreen* shown) {
        Control<QComboBox>(*shown, u"SizeComboBox"_s)->setCurrentIndex(0);
        if (how == u"ok")
            QTest::mouseClick(Control<QPushButton>(*shown, u"BitBtn1"_s), Qt::LeftButton);
        else if (how == u"enter")
            QTest::keyClick(shown, Qt::Key_Return);
        else if (how == u"escape")
            QTest::keyClick(shown, Qt::Key_Escape);
        else
            shown->close();
    });
    result = options.exec();
    QFETCH(bool, saved);
    QCOMPARE(result, saved ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // Config has the new size in every row, the title bar's close included: closing that way skips
    // the write to the file but does not undo the choice. The file then still says 2.
    QCOMPARE(Config->UserScreenSize, quint8(0));
    QCOMPARE(config.Stored(u"UserScreenSize"_s).toInt(), saved ? 0 : 2);
}

void TestOptionsScreen::failedSaveIsShownAndTheWindowStays_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << u"ok"_s;
    QTest::newRow("Enter") << u"enter"_s;
}

void TestOptionsScreen::failedSaveIsShownAndTheWindowStays()
{
    QFETCH(QString, how);
    TConfigFixture config(u"UserScreenSize=2\n"_s);
    // The settings file cannot be written: a folder stands in its place.
    const QString file = config.Home().KeyFile();
    // The file has to go first, as a folder cannot be created under a name that a file holds.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file));

    TOptionsScreen options(*Config, nullptr);
    QStringList errors;
    bool stillOpen = false;
    int attempts = 0;
    // This handles the box that opens while the watch below is still inside its own key press or
    // click. Accepting it here lets that call return and the next attempt start.
    TModalWatch<QMessageBox> box([&](QMessageBox* error) {
        errors << error->windowTitle() + u": "_s + error->text();
        QCOMPARE(error->icon(), QMessageBox::Critical);
        error->accept();
    });
    TModalWatch<TOptionsScreen> watch([&](TOptionsScreen* shown) {
        Control<QComboBox>(*shown, u"SizeComboBox"_s)->setCurrentIndex(0);
        // Twice refused, then the folder goes and the third save closes the window.
        for (attempts = 1; attempts <= 3 && shown->isVisible(); ++attempts) {
            // The folder is removed just before the last attempt, so the same window, not
            // reopened, has to manage to save once the path is free.
            if (attempts == 3)
                QVERIFY(QDir(file).removeRecursively());
            if (how == u"ok")
                QTest::mouseClick(Control<QPushButton>(*shown, u"BitBtn1"_s), Qt::LeftButton);
            else
                QTest::keyClick(shown, Qt::Key_Return);
            // The last attempt is left out because it is meant to close the window. The value kept
            // is that of the second refusal.
            if (attempts < 3)
                stillOpen = shown->isVisible();
        }
    });
    const int result = options.exec();

    // Two refusals give two boxes, and the third save gives none.
    QCOMPARE(errors.size(), 2);
    // The box names the settings file and why it cannot be used.
    for (const QString& error : errors)
        QVERIFY2(
            error.startsWith(u"tst_uoptionsscreen: Echec à la lecture du fichier de réglages '"_s +
                             QDir::toNativeSeparators(file) + u"' : "_s),
            qPrintable(error));
    QVERIFY(stillOpen);
    QCOMPARE(result, int(QDialog::Accepted));
    // The size chosen before the first failure is still what gets written by the save that works.
    QCOMPARE(config.Stored(u"UserScreenSize"_s).toInt(), 0);
}

int main(int argc, char** argv)
{
    // The laptop's screen, 1600 x 1200 pixels, and a projector on its right.
    QTemporaryDir screens;
    // This has to come before the application object, because Qt sets up its platform and screens
    // while that object is built. The second screen starts at x = 1600, just past the first one's
    // last column, 1599.
    if (!UseOffscreenScreens(screens, {{u"DP-0"_s, QRect(0, 0, 1600, 1200)},
                                       {u"HDMI-1"_s, QRect(1600, 0, 1920, 1080)}}))
        return 1;

    TVarduleApp app(argc, argv);
    OpenCueThreadFirst();
    TestOptionsScreen test;
    // qExec() returns the number of failed tests, so the program ends with 0 only when they
    // passed. The test object is declared after the application and so is destroyed before it.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uOptionsScreen.moc"

/*
 * Edits the stored settings in a small dialog whose handlers write each choice into FConfig at
 * once; OK and Esc then save them. One set of sound widgets serves three sounds, and FSoundKind
 * tells which one they stand for. A radio button leads to SelectSound, then to ChangeTypeSound,
 * which stores the type, lets a file be picked when needed and has CheckChosenFile test it. The
 * constructor's order matters: lists are filled while their signals are blocked or not yet
 * connected, so that showing a stored value does not overwrite it.
 */
#include "uOptionsScreen.h"

#include "uBusyCursor.h"
#include "uClickLabel.h"
#include "uDisplayScreen.h"
#include "uScreenSizes.h"
#include "uSharedIcon.h"
#include "uSoundThread.h"
#include "uVarduleApp.h"
#include "uWaveFile.h"
#include "uWaveFileCheck.h"
#include "ui_uOptionsScreen.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A check of a sound file that lasts longer than this shows its progress.
constexpr int CheckProgressAfterMs = 300;
// The steps of the progress bar.
constexpr int ProgressSteps = 1000;

} // namespace

// An entry's position is its number of minutes, which the constructor and ChangeWarningTime rely
// on; inserting or reordering entries would shift the stored times.
QStringList WarningTimeNames()
{
    QStringList names{u"Aucun"_s, u"1 minute"_s};
    for (int minutes = 2; minutes <= TConfig::MaxWarningSeconds / TConfig::WarningStepSeconds;
         ++minutes)
        names << u"%1 minutes"_s.arg(minutes);
    return names;
}

QString ScreenSizeHint(int screenWidth)
{
    // A negative result means no offered size has this width, and the hint then shows the plain
    // number.
    const int size = ScreenSizeOfWidth(screenWidth);
    return u"Taille réelle de l'écran: %1 pixels"_s.arg(
        size < 0 ? QString::number(screenWidth) : ScreenSizes[size_t(size)].Name.toString());
}

QString SoundFileWarning(const QString& path, TWaveProblem problem, const TWaveFormat& format)
{
    const QLocale french(QLocale::French, QLocale::France);
    QString why;
    // The cases that return give the whole message, or none; those that break only set the reason
    // put into the shared sentence at the end.
    switch (problem) {
    case TWaveProblem::None:
        return {};
    case TWaveProblem::Missing:
    case TWaveProblem::NotAFile:
        return u"Impossible de trouver le fichier \"%1\"."_s.arg(path);
    case TWaveProblem::Unreadable:
        return u"Impossible de lire le fichier \"%1\": vous n'avez pas le droit de l'ouvrir."_s.arg(
            path);
    case TWaveProblem::NotRiffWave:
        why = u"Ce n'est pas un fichier WAV."_s;
        break;
    case TWaveProblem::Compressed: {
        // The tag 0xFFFE marks the extensible WAV header, which keeps the actual codec in its
        // sub-format; looking up 0xFFFE itself would not name the compression.
        const quint16 tag = format.FormatTag == 0xFFFE ? format.SubFormatTag : format.FormatTag;
        const QString name = CompressedFormatName(tag);
        why = name.isEmpty() ? u"Le son y est compressé."_s
                             : u"Le son y est compressé au format %1."_s.arg(name);
        break;
    }
    case TWaveProblem::NotPcm:
        why = u"Ses échantillons sont d'une taille que Vardule ne lit pas (%1 bits)."_s.arg(
            format.BitsPerSample);
        break;
    case TWaveProblem::TooManyChannels:
        why =
            u"Il a %1 canaux; Vardule en joue %2 au plus."_s.arg(format.Channels).arg(MaxChannels);
        break;
    case TWaveProblem::RateOutOfRange:
        // The French locale groups the digits, so 44100 is not shown as one unbroken number.
        why = u"Sa fréquence d'échantillonnage, %1 Hz, n'est pas entre %2 et %3 Hz."_s.arg(
            french.toString(format.SampleRate), french.toString(MinSampleRate),
            french.toString(MaxSampleRate));
        break;
    case TWaveProblem::NoData:
        why = u"Il ne contient aucun son."_s;
        break;
    case TWaveProblem::NotANumber:
        why = u"Ses échantillons ne sont pas des nombres: le fichier est abîmé."_s;
        break;
    case TWaveProblem::Unchecked:
        return {};
    case TWaveProblem::NoFormat:
    case TWaveProblem::OutOfRange:
    case TWaveProblem::Truncated:
        why = u"Le fichier est abîmé ou incomplet."_s;
        break;
    }
    // Both texts go in with a single arg call: with two chained calls, a file name containing "%2"
    // would have the reason inserted into it.
    return u"Impossible de jouer le fichier \"%1\". %2\nChoisissez un fichier WAV non "
           u"compressé (PCM)."_s.arg(path, why);
}

TOptionsScreen::TOptionsScreen(TConfig& config, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::OptionsScreen>()), FConfig(config)
{
    ui->setupUi(this);
    // OK's picture, shared by every opening of the window (see SharedIcon).
    ui->BitBtn1->setIcon(SharedIcon(u":/windows/ok.png"_s, u":/windows/ok_disabled.png"_s));
    // Taken after setupUi, so the window is locked at the size the form gave it.
    setFixedSize(size());
    if (owner != nullptr)
        setWindowTitle(owner->windowTitle() + u" - Ecran d'options"_s);

    for (const QString& name : SoundTypeNames)
        ui->SoundComboBox->addItem(name);
    SelectType(FConfig.TypeFinalSound);

    // Every handler runs at a slot boundary: an error it throws is shown, not unwound through Qt.
    connect(ui->rdBtnFinalSound, &QRadioButton::toggled, this, [this](bool checked) {
        // Changing the selection toggles two buttons, the one losing the check and the one gaining
        // it; only the latter may select its sound.
        if (checked)
            RunHandler([this] { SelectSound(ui->rdBtnFinalSound); });
    });
    connect(ui->rBtnBeepSound, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RunHandler([this] { SelectSound(ui->rBtnBeepSound); });
    });
    connect(ui->rdBtnWarningSound, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RunHandler([this] { SelectSound(ui->rdBtnWarningSound); });
    });
    connect(ui->SoundComboBox, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ChangeTypeSound(); }));
    connect(ui->BtnPlaySound, &QPushButton::clicked, this, Guarded([this] { ReadCurrentSound(); }));
    connect(ui->SizeComboBox, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ChangeScreenSize(); }));
    connect(ui->BitBtn1, &QPushButton::clicked, this, Guarded([this] { CloseOptionsScreen(); }));
    connect(ui->StaticFile, &TClickLabel::Clicked, this, Guarded([this] { WantSelectFile(); }));

    // Done after the connections on purpose: the toggled signal runs SelectSound, which fills in
    // the final sound's type and path and checks its file while the window is still hidden.
    ui->rdBtnFinalSound->setChecked(true);

    if (owner != nullptr) {
        const QRect main = owner->frameGeometry();
        // A main window whose frame starts at y = 100 and is 300 high puts this one at y = 404,
        // their left edges aligned.
        move(main.left(), main.top() + main.height() + 4);
    }

    // The stored choices shown, not made again: their signals are connected after.
    ui->WarningComboBox->addItems(WarningTimeNames());
    // The reverse of ChangeWarningTime: 300 seconds selects entry 5. A time between two steps
    // shows as the lower one, and the stored value stays until another entry is chosen.
    ui->WarningComboBox->setCurrentIndex(FConfig.WarningTime / TConfig::WarningStepSeconds);
    for (const QString& name : EndModeNames)
        ui->EndModeComboBox->addItem(name);
    ui->EndModeComboBox->setCurrentIndex(FConfig.EndMode);
    ui->EndFlashCheckBox->setChecked(FConfig.EndFlash);
    connect(ui->WarningComboBox, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ChangeWarningTime(); }));
    connect(ui->EndModeComboBox, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ChangeEndMode(); }));
    connect(ui->EndFlashCheckBox, &QCheckBox::toggled, this, Guarded([this] { ChangeEndFlash(); }));

    {
        // This list is already connected: adding the first entry to an empty list moves its index
        // from -1 to 0, and ChangeScreenSize would then store 0 over the saved size before it is
        // read below.
        const QSignalBlocker programChoice(ui->SizeComboBox);
        for (const TScreenSize& size : ScreenSizes)
            ui->SizeComboBox->addItem(size.Name.toString());
        // Added last, so the full width has the index just after those of ScreenSizes.
        ui->SizeComboBox->addItem(FullWidthScreenSizeName.toString());
        ui->SizeComboBox->setCurrentIndex(FConfig.UserScreenSize);
    }
    ListScreens();
    // The activated signal comes only from a user's choice, even of the entry already shown, so
    // refilling the list never stores a screen.
    connect(ui->ScreenComboBox, &QComboBox::activated, this,
            Guarded([this] { ChangeDisplayScreen(); }));
    // A projector plugged in or out while the window is open: the list follows, once Qt has
    // settled its screens.
    const auto relist = [this] {
        // The window is the context of the queued call, so a call still pending when the window is
        // destroyed is dropped.
        QMetaObject::invokeMethod(this, Guarded([this] { ListScreens(); }), Qt::QueuedConnection);
    };
    connect(qApp, &QGuiApplication::screenAdded, this, relist);
    connect(qApp, &QGuiApplication::screenRemoved, this, relist);
}

// Defined here, where Ui::OptionsScreen is a complete type, as the unique_ptr needs to delete it.
TOptionsScreen::~TOptionsScreen() = default;

const QString& TOptionsScreen::CurrentPath() const
{
    return FConfig.SoundPath(FSoundKind);
}

// Cancelling the file dialog does not undo the type; when no path is set either, the
// CheckChosenFile call that follows in ChangeTypeSound goes back to type 0.
void TOptionsScreen::SetCurrentType(int type)
{
    if (FConfig.SetSoundType(FSoundKind, type))
        ChooseSoundFile();
}

void TOptionsScreen::ChooseSoundFile()
{
    QString sound;
    switch (FSoundKind) {
    case TSoundKind::Final:
        sound = u"Son final"_s;
        break;
    case TSoundKind::Beep:
        sound = u"son des beeps"_s;
        break;
    case TSoundKind::Warning:
        sound = u"son d'avertissement"_s;
        break;
    }
    QFileDialog dialog(MessageParent(), u"Sélectionnez le fichier pour le "_s + sound);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(u"Fichier son (*.wav)"_s);
    if (!CurrentPath().isEmpty())
        dialog.selectFile(CurrentPath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The path is stored before any check; ChangeTypeSound and WantSelectFile both call
    // CheckChosenFile afterwards to reject a file that cannot be played.
    FConfig.SetSoundPath(FSoundKind, dialog.selectedFiles().constFirst());
}

void TOptionsScreen::SelectType(int index)
{
    // A choice made by the program, not by the user: ChangeTypeSound does not run for it.
    const QSignalBlocker programChoice(ui->SoundComboBox);
    // Only the list moves here; the stored type changes through SetCurrentType, so a caller that
    // wants both must call both.
    ui->SoundComboBox->setCurrentIndex(index);
}

// During the constructor this window is still hidden, so boxes and dialogs open over the main
// window instead; without an owner this window is the only candidate.
QWidget* TOptionsScreen::MessageParent()
{
    return isVisible() || parentWidget() == nullptr ? this : parentWidget();
}

void TOptionsScreen::SelectSound(QObject* sender)
{
    // A sender without a Tag property reads as 0, and a value other than Beep or Warning selects
    // the final sound.
    switch (const int tag = sender->property("Tag").toInt(); tag) {
    case qint32(TSoundKind::Beep):
    case qint32(TSoundKind::Warning):
        FSoundKind = TSoundKind(tag);
        break;
    default:
        FSoundKind = TSoundKind::Final;
        break;
    }
    // The list is set silently and the handler called by hand: two sounds of the same type would
    // leave the index unchanged, no signal would come, and the previous sound's path would stay on
    // show.
    SelectType(FConfig.SoundType(FSoundKind));
    ChangeTypeSound();
}

void TOptionsScreen::ChangeTypeSound()
{
    const int index = ui->SoundComboBox->currentIndex();
    ui->StaticFile->setVisible(SoundSourceOf(index) == TSoundSource::File);
    // May open the file dialog and change the path, so the label's text is read only after it.
    SetCurrentType(index);
    ui->StaticFile->setText(CurrentPath());
    // May hide the label and return the list to the built-in sound, so nothing below may assume
    // that the file type is still selected.
    CheckChosenFile();
    ui->StaticFile->setToolTip(ui->StaticFile->text());
}

void TOptionsScreen::CheckChosenFile()
{
    if (SoundSourceOf(ui->SoundComboBox->currentIndex()) != TSoundSource::File)
        return;
    const QString path = CurrentPath();
    if (!path.isEmpty()) {
        TWaveFormat format;
        // A check the teacher stopped leaves the choice as it is: the first cue checks the file.
        const TWaveProblem problem = CheckSoundFile(path, format);
        const QString warning = SoundFileWarning(path, problem, format);
        // Empty for a playable file and also for a check that was stopped; both keep the choice.
        if (warning.isEmpty())
            return;
        ShowWarning(warning);
    }
    // Reached with no path or with an unplayable file. SelectType raises no signal, so the label
    // and the stored type are brought in line by hand.
    ui->StaticFile->hide();
    SelectType(0);
    SetCurrentType(0);
}

// Waits in two stages for an answer that comes by signal: briefly without any display, then behind
// a progress dialog. The variable found stays empty until the Finished signal has been handled.
TWaveProblem TOptionsScreen::CheckSoundFile(const QString& path, TWaveFormat& format)
{
    TWaveFileCheck check;
    std::optional<TWaveProblem> found;
    QEventLoop loop;
    // Connected before Start so that no answer is missed. The handler writes to this method's
    // locals, and its connection ends with the loop.
    connect(&check, &TWaveFileCheck::Finished, &loop,
            [&](TWaveProblem problem, const TWaveFormat& read) {
                found = problem;
                format = read;
                loop.quit();
            });
    check.Start(path);
    // Most files are checked in a few milliseconds, or were already: the window waits for
    // them without taking any click meanwhile (held, not lost).
    QTimer::singleShot(CheckProgressAfterMs, &loop, &QEventLoop::quit);
    // Returns on the answer or when the timer fires, whichever comes first; found tells which.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (found)
        return *found;

    // A long check: its progress is shown, over this window, and the teacher may stop it.
    QProgressDialog progress(u"Vérification du fichier \"%1\"…"_s.arg(QFileInfo(path).fileName()),
                             u"Annuler"_s, 0, ProgressSteps, MessageParent());
    progress.setWindowTitle(u"Vérification du son"_s);
    progress.setWindowModality(Qt::WindowModal);
    // The wait above has already filtered out the short checks, so the dialog's own delay is
    // removed.
    progress.setMinimumDuration(0);
    // Reaching the last step must neither hide nor reset the dialog, as the answer may still be on
    // its way.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    connect(&check, &TWaveFileCheck::Progress, &progress, [&progress](qint64 done, qint64 total) {
        // An unknown or zero total would divide by zero. With 3 million of 12 million bytes done,
        // the bar stands at step 250 of 1000.
        if (total > 0)
            progress.setValue(int(done * ProgressSteps / total));
    });
    // Cancelling does not leave the loop directly: the wait ends once the check reports Finished.
    connect(&progress, &QProgressDialog::canceled, &check, &TWaveFileCheck::Cancel);
    progress.show();
    loop.exec();
    // With no answer, for instance when the application quits during the wait, the file counts as
    // unchecked.
    return found.value_or(TWaveProblem::Unchecked);
}

void TOptionsScreen::ShowWarning(const QString& text)
{
    QMessageBox warning(QMessageBox::Warning, u"Avertissement"_s, text, QMessageBox::Ok,
                        MessageParent());
    // Blocks until the box is closed, so CheckChosenFile goes back to the built-in sound only
    // after the teacher has read the reason.
    warning.exec();
}

// Changes the path but not the type. After a cancelled dialog the old path is simply checked
// again, and a file that has since become unplayable is rejected here.
void TOptionsScreen::WantSelectFile()
{
    ChooseSoundFile();
    ui->StaticFile->setText(CurrentPath());
    CheckChosenFile();
    ui->StaticFile->setToolTip(CurrentPath());
}

void TOptionsScreen::ReadCurrentSound()
{
    const qint32 type = FConfig.SoundType(FSoundKind);
    // The file is checked here first, with the window still answering: the cue then finds the
    // answer made, and plays at once. A check stopped plays nothing.
    TWaveFormat format;
    // The built-in sound has no file to check and counts as having no problem.
    const TWaveProblem problem = SoundSourceOf(type) == TSoundSource::File
                                     ? CheckSoundFile(CurrentPath(), format)
                                     : TWaveProblem::None;
    if (problem == TWaveProblem::Unchecked)
        return;
    switch (FSoundKind) {
    case TSoundKind::Final:
        PlayFinalSound(type, CurrentPath());
        break;
    case TSoundKind::Beep:
        PlayBeepSound(type, CurrentPath());
        break;
    case TSoundKind::Warning:
        PlayWarningSound(type, CurrentPath());
        break;
    }
    // The cue plays as in a run, the warning sound for a file gone bad since it was chosen;
    // here the teacher is also told why. The choice stays as it is.
    if (SoundSourceOf(type) == TSoundSource::File) {
        // Uses the answer obtained before playing rather than checking again; the box opens after
        // the cue has been requested.
        const QString warning = SoundFileWarning(CurrentPath(), problem, format);
        if (!warning.isEmpty())
            ShowWarning(warning);
    }
}

void TOptionsScreen::ChangeWarningTime()
{
    const int minutes = ui->WarningComboBox->currentIndex();
    // An index of -1 means nothing is selected and is not stored. Entry 5 gives 300 seconds.
    if (minutes >= 0)
        FConfig.WarningTime = minutes * TConfig::WarningStepSeconds;
}

void TOptionsScreen::ChangeEndMode()
{
    const int mode = ui->EndModeComboBox->currentIndex();
    if (mode >= 0)
        FConfig.EndMode = mode;
}

void TOptionsScreen::ChangeEndFlash()
{
    FConfig.EndFlash = ui->EndFlashCheckBox->isChecked();
}

void TOptionsScreen::ChangeScreenSize()
{
    const int index = ui->SizeComboBox->currentIndex();
    // Without this test, an index of -1 would become 255 in the cast.
    if (index >= 0)
        FConfig.UserScreenSize = quint8(index);
}

// Rebuilds the list from scratch and changes no setting, so it can run whenever the screens
// change.
void TOptionsScreen::ListScreens()
{
    const QSignalBlocker programChoice(ui->ScreenComboBox);
    ui->ScreenComboBox->clear();
    const QScreen* shown = DisplayScreenOf(FConfig.DisplayScreen, parentWidget());
    // Left to right, top to bottom, as the desktop has them.
    QList<QScreen*> screens = QGuiApplication::screens();
    // Screens at (1920, 0), (0, 1080) and (0, 0) are listed as (0, 0), (0, 1080), (1920, 0). The
    // stable sort keeps Qt's order for screens sharing a corner, such as mirrored ones.
    std::stable_sort(screens.begin(), screens.end(), [](const QScreen* a, const QScreen* b) {
        const QPoint first = a->geometry().topLeft();
        const QPoint second = b->geometry().topLeft();
        return first.x() != second.x() ? first.x() < second.x() : first.y() < second.y();
    });
    for (const QScreen* screen : screens) {
        // The screen's name travels as the entry's data, which ChangeDisplayScreen stores; the
        // visible text is only for reading.
        ui->ScreenComboBox->addItem(ScreenChoiceText(screen->name(), screen->geometry().size()),
                                    screen->name());
        if (screen == shown)
            ui->ScreenComboBox->setCurrentIndex(ui->ScreenComboBox->count() - 1);
    }
    ShowScreenSizeHint();
}

void TOptionsScreen::ShowScreenSizeHint()
{
    const QScreen* shown = DisplayScreenOf(FConfig.DisplayScreen, parentWidget());
    // With no screen found, the hint is built for a width of 0.
    ui->SizeComboBox->setToolTip(ScreenSizeHint(shown != nullptr ? shown->geometry().width() : 0));
}

void TOptionsScreen::ChangeDisplayScreen()
{
    // Only a choice of the teacher's is stored: left alone, the display follows the main window.
    const QString name = ui->ScreenComboBox->currentData().toString();
    if (!name.isEmpty())
        FConfig.DisplayScreen = name;
    ShowScreenSizeHint();
}

void TOptionsScreen::CloseOptionsScreen()
{
    {
        // The block ends the busy cursor before the window closes. If saving throws, accept is not
        // reached and the window stays open.
        const TBusyCursor busy;
        FConfig.SaveConfig();
    }
    accept();
}

void TOptionsScreen::keyPressEvent(QKeyEvent* event)
{
    // Esc, like Enter, is OK: the choices are saved.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the button so that the guarded handler runs; QDialog's own treatment of Esc
        // would close the window without saving.
        ui->BitBtn1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

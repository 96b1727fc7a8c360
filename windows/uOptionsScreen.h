#pragma once

#include "uConfig.h"
#include "uWaveFile.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class OptionsScreen;
}

// The names of the two sound types; the index is the value of TypeFinalSound, TypeBeepSound and
// TypeWarningSound.
inline const std::array<QString, 2> SoundTypeNames{QStringLiteral("Son interne"),
                                                   QStringLiteral("Son issu d'un fichier")};
// The warning list's entries: "Aucun", then "1 minute" to "60 minutes"; the index is the warning
// time in minutes.
QStringList WarningTimeNames();
// The end list's entries; the index is the value of EndMode (TEndMode).
inline const std::array<QString, 2> EndModeNames{QStringLiteral("Arrêter et prévenir"),
                                                 QStringLiteral("Compter le dépassement")};
// The size list's hint for a screen this many pixels wide: the size offered for that width, or
// the width itself, which the full-width size fills.
QString ScreenSizeHint(int screenWidth);

// The warning for a chosen sound file that cannot be played, empty when it can: a file that is
// not there (or is a folder or a pipe) cannot be found; any other cannot be played, with the
// reason in the teacher's words (`format` is what CheckWaveFile read of the header) and what
// plays instead. A check stopped before its end says nothing.
QString SoundFileWarning(const QString& path, TWaveProblem problem, const TWaveFormat& format = {});

// The options window: the final sound, the intermediate beep and the warning's sound, each the
// built-in sound or a WAV file, the chosen sound played on demand; the warning time before the
// end, what the end does and whether the digits flash then; the screen size the display takes
// and the screen it opens on. Every choice goes straight into the settings it edits; OK also saves
// the settings.
class TOptionsScreen : public QDialog
{
    Q_OBJECT

public:
    // Placed 4 pixels under the main window `owner`. With a file type whose file is missing,
    // the warning is shown here already, before the window is.
    // `config` is the settings the window edits; it outlives the window.
    TOptionsScreen(TConfig& config, QWidget* owner);
    ~TOptionsScreen() override;

    // The sound being edited.
    TSoundKind SoundKind() const { return FSoundKind; }

public Q_SLOTS:
    // The sender is one of the three radio buttons; its Tag is the sound to edit (TSoundKind).
    void SelectSound(QObject* sender);
    void ChangeTypeSound();
    void WantSelectFile();
    // Plays the sound being edited as it is set now, without waiting for its end; says so when
    // its file cannot be played.
    void ReadCurrentSound();
    void ChangeWarningTime();
    void ChangeEndMode();
    void ChangeEndFlash();
    void ChangeScreenSize();
    void ChangeDisplayScreen();
    void CloseOptionsScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The stored path of the sound being edited.
    const QString& CurrentPath() const;
    // Sets the type of the sound being edited; becoming the file's, asks for the file.
    void SetCurrentType(int type);
    // Asks for the WAV file of the sound being edited, starting on its current one; a choice
    // cancelled keeps the path it had.
    void ChooseSoundFile();
    void SelectType(int index);
    // With the file type selected and a path set: when that file cannot be played, says so and
    // goes back to the built-in sound; with no path, goes back silently.
    void CheckChosenFile();
    // Checks the sound file at path as a cue would, on a thread of its own: a long check shows
    // its progress and can be stopped, the answer is then Unchecked.
    TWaveProblem CheckSoundFile(const QString& path, TWaveFormat& format);
    void ShowWarning(const QString& text);
    QWidget* MessageParent();
    // Lists the connected screens, the one the display opens on selected; again whenever a
    // screen comes or goes.
    void ListScreens();
    void ShowScreenSizeHint();

    std::unique_ptr<Ui::OptionsScreen> ui;
    TConfig& FConfig;
    TSoundKind FSoundKind = TSoundKind::Final;
};

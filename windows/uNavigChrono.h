#pragma once

#include "uRunStatus.h"
#include "uThreadContainer.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QMessageBox;
class TChronoMessage;
class TConfig;
class TDisplayScreen;
class TStripFollower;
class TWarningSound;
class TWatchChrono;

namespace Ui {
class NavigChrono;
}

// The bar's menu entry that opens the phones' remote.
inline const QString RemoteMenuText = QStringLiteral("Télécommande…");
// The beep panel's text while the beeps are off.
inline const QString BeepOffText = QStringLiteral("Beep non activé");
// The beep panel's text while the time past the end is counted, and once that count is full.
inline const QString OvertimeText = QStringLiteral("DÉPASSEMENT");
inline const QString OvertimeFullText = QStringLiteral("Dépassement maximal atteint");
// The bar's width with its button that ends an overtime; without it, the bar keeps its own.
inline constexpr int BarWidthWithEnd = 426;
// The remote button's hint, while the remote is off and while it is on.
inline const QString RemoteOffHint =
    QStringLiteral("Télécommande : piloter le chronomètre depuis un téléphone");
inline const QString RemoteOnHint =
    QStringLiteral("Télécommande active : un téléphone peut piloter le chronomètre");

// A cue's sound as the settings keep it: its type (a TSoundSource as stored) and its file.
struct TCueSound
{
    qint32 Type = 0;
    QString Path;
};

// What the run bar is handed when it opens: the run, the size its display takes and the screen
// chosen for it, and the sounds of the cues. The bar changes only the beep switch, which it
// reports (TNavigChrono::BeepsSwitched).
struct TRunBarSettings
{
    TRunSettings Run;
    int ScreenSize = 0;    // the stored size: a fixed one or the full width
    QString DisplayScreen; // the screen's name; empty: the main window's
    TCueSound FinalSound;
    TCueSound BeepSound;
    TCueSound WarningSound;
};

// The run, and the run bar's settings, as the settings have them now.
TRunSettings RunSettingsOf(const TConfig& config);
TRunBarSettings RunBarSettingsOf(const TConfig& config);

// Where the end-of-run box opens (its frame's top-left corner): under the bar, or above it when
// the screen has no room below; always on the screen. All in screen pixels, frames included.
QPoint EndOfRunBoxPlace(const QRect& barFrame, const QSize& boxFrame, const QRect& screen);

// Makes a box of the bar keep the place it is given, rather than the one a window manager gives
// the dialogs of a window.
void KeepOwnPlace(QWidget* box);

// The run control bar, right under the stopwatch display: Run, Pause, the beeps and Quit, with
// the total and the interval as text. It hides the main window while it is open, owns the
// display and the tick engine of the run, plays the cues the engine asks for and reports the
// end of a run, after which a fresh run is ready. Like the display, it stays above every other
// window while it is open: it is the only way to pause or end the run.
class TNavigChrono : public QDialog
{
    Q_OBJECT

public:
    // `pacing` is the engine's; tests give a fast one to make a whole run in milliseconds.
    TNavigChrono(const TRunBarSettings& settings, QWidget* owner, const TPacing& pacing = {});
    ~TNavigChrono() override;

    TWatchChrono* Display() const { return FDisplay; }
    // The name of the screen the display and the bar are on now.
    const QString& ScreenName() const;
    // The engine of the current run; none once the bar has closed.
    TMainThread* Engine() const { return FEngine.get(); }
    // The run's phase as the engine last told the bar.
    TRunPhase Phase() const { return FPhase; }
    // The run as a script reads it: its state, the time the display shows, this run's total and
    // the seconds run.
    TRunStatus Status() const;
    // Whether Run, and Pause, would act now (their buttons are enabled).
    bool CanRun() const;
    bool CanPause() const;

public Q_SLOTS:
    void ShowNavigChrono();
    void LaunchChrono();
    void PauseChrono();
    void ChangeBeepConfig();
    void WantCloseNavig();
    void CloseNavigChrono();
    // The keyboard's Run and Pause: runs when Run is enabled, pauses when Pause is.
    void RunOrPauseChrono();
    // Moves this run's total by delta seconds (the + and - keys, the bar's menu); the stored
    // total stays. A move the run has no room for plays the warning sound and emits
    // AdjustmentRefused.
    void AdjustRun(qint32 delta);
    // Moves this run's total by delta seconds as AdjustRun does, without a sound: the new total,
    // or nothing when the run has no room for the move.
    std::optional<quint32> MoveTotal(qint32 delta);
    // Ends a run counting its overtime (the end button, Enter) and makes the same run ready
    // again, as the end-of-run box's OK does; nothing before the time is up.
    void EndOvertime();
    // Switches the beeps as a click on the bar's beep button does; whether they are on now.
    bool SwitchBeeps();
    // The remote button shows whether the phones' remote is on: pressed in while a phone may
    // drive the run.
    void ShowRemoteOn(bool on);

Q_SIGNALS:
    void AdjustmentRefused();
    // The teacher switched the beeps (the bar's button or its key): the setting to keep.
    void BeepsSwitched(bool on);
    // The run started, paused, reached another phase, was made ready, had its total moved or
    // its beeps switched.
    void StatusChanged();
    // The teacher asked for the phones' remote (the bar's button or its menu).
    void RemoteWanted();

protected:
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Acts on one of the engine's messages to the bar.
    void Receive(const TChronoMessage& message);
    void EndOfRun();
    // A fresh engine for the same run, the display's start picture, Run enabled.
    void MakeReady();
    // The phase the engine reached: the bar's texts and its end button follow it.
    void ChangePhase(TRunPhase phase);
    void ShowBeepTime();
    // Puts the display at the top-left corner of the usable area of the screen it belongs on
    // and the bar right under it; a full-width display (or one wider than the screen) takes
    // that area's width.
    void PlaceDisplay();
    // The height the bar takes under the display, frame included.
    int BarRoom() const;
    // The run's keys, on the bar and on the display.
    void SetUpKeys();
    // Does what one of the run's keys stands for; nothing for any other key.
    void RunKey(int key);
    // The keys and the bar's menu entries that move the run's total.
    void SetUpAdjustments();
    // The total shown on the bar: this run's.
    void ShowTotalTime(quint32 total);

    std::unique_ptr<Ui::NavigChrono> ui;
    TRunBarSettings FSettings; // as handed, the beep switch as the teacher left it
    TPacing FPacing;
    TWatchChrono* FDisplay = nullptr;
    int FScreenSize = 0;                      // the stored size: a fixed one or the full width
    TDisplayScreen* FDisplayScreen = nullptr; // the screen the display belongs on
    TStripFollower* FFollower = nullptr;      // keeps the bar under the display
    std::unique_ptr<TMainThread> FEngine;
    TEndMode FEndMode = TEndMode::Stop; // this opening's
    TRunPhase FPhase = TRunPhase::Normal;
    std::unique_ptr<TWarningSound> FWarning; // made at the first refused move
    quint32 FRunTotal = 0;                   // this run's total, moves included
    bool FStarted = false;                   // Run pressed since the run was made ready
    bool FRemoteOn = false;                  // as the remote button shows it
    QPointer<QMessageBox> FEndBox;           // while the end-of-run box is open
};

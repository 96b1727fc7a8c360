#pragma once

#include "uThreadContainer.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QKeyEvent;
class QMenu;
class QPainter;
class QSpinBox;
class TConfig;
class TNavigChrono;
class TTimeVardule;

namespace Ui {
class Main;
}

// Height in pixels of one band of the main window's background for a client area this high.
int GradientBandHeight(int clientHeight);
// Paints the main window's background: horizontal bands from the top, pure blue fading by 4
// levels a band.
void PaintGradient(QPainter& painter, const QSize& clientSize);

// When the settings cannot be kept (see TConfigAbstract::SettingsNotKept), says so in a
// warning box over `parent`: the folder, the reason, and that Vardule runs all the same.
// Nothing otherwise.
void ShowSettingsNotKept(const TConfig& config, QWidget* parent);

// Makes the next showing of a top-level `window` leave the keyboard where it is (or take it, for
// false), also under a window manager that focuses every new window.
void ShowWithoutActivating(QWidget& window, bool quietly);

// Vardule's main window: the duration of a run, the counting direction and the intermediate
// beeps, edited straight into the settings it is given. It opens the run control bar, the options
// window and the about box; closing it saves its place and every setting, and ends the program.
class TMain : public QWidget
{
    Q_OBJECT

public:
    // `config` is the program's settings, which the window edits and saves; it outlives the
    // window.
    explicit TMain(TConfig& config, QWidget* owner = nullptr);
    ~TMain() override;

    QMenu* MainPopup() const { return FMainPopup; }
    // The pacing of the runs this window opens; tests make it fast.
    void SetRunPacing(const TPacing& pacing) { FRunPacing = pacing; }
    // The run bar of the stopwatch while it is open; null otherwise.
    TNavigChrono* Stopwatch() const;
    // Opens the stopwatch as LaunchChrono does, for another program (a script, a remote): the
    // window that has the keyboard, a presentation say, keeps it.
    void LaunchChronoInBackground();
    // What closing saves (every setting and the window's place), when no one can answer: a
    // failed save is tried again after a moment, then said on standard error. Whether it was
    // saved.
    bool SaveUnattended();
    // Ends the program as closing it does, when no one can answer (the session ends): the
    // stopwatch closed, the settings saved unattended, every event loop left; the exit status is
    // 0, or 1 when the settings could not be saved.
    void EndUnattended();

public Q_SLOTS:
    void FormShow();
    void FormClose();
    void LaunchChrono();
    void closeApppl();
    // The sender is one of the spin fields; its Tag (1, 2, 3) picks hours, minutes or seconds.
    void changeTotalTime(QObject* sender);
    void changeInterBeepTime(QObject* sender);
    void changeIncrement();
    // The sender is the beep toggle, whose Tag says what this click does (1 show, 0 hide).
    void BtnActivateBeepClick(QObject* sender);
    void showOptionScreen();
    void showAboutBox();

Q_SIGNALS:
    // The run bar has been made and is about to show (Stopwatch gives it), and has closed.
    void StopwatchOpened();
    void StopwatchClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenChrono(bool inBackground);
    // Whether a key is the shortcut of one of MainPopup's items.
    bool IsMenuShortcut(const QKeyEvent& key) const;

    enum class TFailedSaveChoice : quint8
    {
        Retry,
        CloseWithoutSaving,
        StayOpen
    };
    // The box shown when closing could not save: the reason, and what to do now.
    TFailedSaveChoice AskAfterFailedSave(const QString& reason);

    // Shows the values of a time in three spin fields, hours, minutes and seconds.
    static void LoadSpins(QSpinBox* hours, QSpinBox* minutes, QSpinBox* seconds,
                          const TTimeVardule& time);

    std::unique_ptr<Ui::Main> ui;
    TConfig& FConfig;
    QMenu* FMainPopup = nullptr;
    TPacing FRunPacing;
    QPointer<TNavigChrono> FStopwatch;
};

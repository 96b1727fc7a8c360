#include "uNavigChrono.h"

#include "uBoxNumber.h"
#include "uBusyCursor.h"
#include "uChronoMessages.h"
#include "uConfig.h"
#include "uDisplayScreen.h"
#include "uGaugeEx.h"
#include "uSharedIcon.h"
#include "uSoundThread.h"
#include "uStripFollower.h"
#include "uVarduleApp.h"
#include "uWarningSound.h"
#include "uWatchChrono.h"
#include "ui_uNavigChrono.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Pixels between the bar and the end-of-run box.
constexpr int EndOfRunBoxGap = 8;
// The bar's overtime text, the red of the display's digits darkened to read on a light panel.
const QColor OvertimeTextColour(0xC0, 0x00, 0x00);
// Room kept under a full-width display for the bar's frame until the window manager has framed
// it.
constexpr int TitleBarAllowance = 32;

// What the run's keys do, each as a click on a button of the bar.
enum class TKeyAction
{
    RunOrPause, // Run when it is enabled, otherwise Pause
    Beep,       // the horn
};

struct TRunKey
{
    Qt::Key Key;
    TKeyAction Action;
};

// Space, the keys a presentation remote sends for its buttons, and B for the beeps.
constexpr std::array RunKeys{
    TRunKey{Qt::Key_Space, TKeyAction::RunOrPause},
    TRunKey{Qt::Key_PageDown, TKeyAction::RunOrPause},
    TRunKey{Qt::Key_PageUp, TKeyAction::RunOrPause},
    TRunKey{Qt::Key_Right, TKeyAction::RunOrPause},
    TRunKey{Qt::Key_B, TKeyAction::Beep},
};

const TRunKey* RunKeyOf(int key)
{
    const auto found = std::find_if(RunKeys.begin(), RunKeys.end(),
                                    [key](const TRunKey& runKey) { return runKey.Key == key; });
    return found != RunKeys.end() ? &*found : nullptr;
}

constexpr qint32 OneMinute = 60;
constexpr qint32 FiveMinutes = 5 * OneMinute;

// A move of the run's total: the bar's menu entry and its key.
struct TAdjustment
{
    QStringView Text;
    qint32 Delta;
    QKeyCombination Key;
};

// + and - as typed, on the main keyboard or the keypad, move the total by a minute; with Shift,
// by five. Where + itself takes Shift (English and French layouts), the keypad's + with Shift
// makes the five minutes; Shift with the main keyboard's - key does, whatever it types then.
constexpr std::array Adjustments{
    TAdjustment{u"Ajouter 1 minute", OneMinute, QKeyCombination(Qt::Key_Plus)},
    TAdjustment{u"Ajouter 5 minutes", FiveMinutes, Qt::ShiftModifier | Qt::Key_Plus},
    TAdjustment{u"Retirer 1 minute", -OneMinute, QKeyCombination(Qt::Key_Minus)},
    TAdjustment{u"Retirer 5 minutes", -FiveMinutes, Qt::ShiftModifier | Qt::Key_Minus},
};

// What the keys of the run's total name in the hint of Run.
constexpr QStringView AdjustKeysHint = u"\n+ / - : ajouter / retirer 1 minute (clic droit : menu)\n"
                                       u"Maj avec - ou avec le + du pavé numérique : 5 minutes";

// The move a key pressed on the display stands for; 0 for any other key. The window system
// gives only the key typed: + typed with Shift is the main keyboard's + on most layouts, so
// only the keypad tells Shift apart for +.
qint32 AdjustmentOf(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if ((modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier)
        return 0;
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const qint32 step = keypad && modifiers.testFlag(Qt::ShiftModifier) ? FiveMinutes : OneMinute;
    switch (key.key()) {
    case Qt::Key_Plus:
        return step;
    case Qt::Key_Minus:
        return -step;
    default:
        return 0;
    }
}

QString DurationText(quint32 seconds)
{
    TTimeVardule time;
    time.SetSeconds(seconds);
    return time.AsText();
}

QString TotalTimeText(quint32 total)
{
    return u"Temps Total: %1"_s.arg(DurationText(total));
}

} // namespace

TRunSettings RunSettingsOf(const TConfig& config)
{
    TRunSettings run{CountDirectionOf(config.TypeInc), config.TotalTime->Seconds(),
                     config.InterBeepTime->Seconds(), config.BeepActive};
    run.WarningTime = quint32(std::max(config.WarningTime, 0));
    run.EndMode = EndModeOf(config.EndMode);
    run.EndFlash = config.EndFlash;
    return run;
}

TRunBarSettings RunBarSettingsOf(const TConfig& config)
{
    TRunBarSettings settings;
    settings.Run = RunSettingsOf(config);
    settings.ScreenSize = config.UserScreenSize;
    settings.DisplayScreen = config.DisplayScreen;
    settings.FinalSound = {config.TypeFinalSound, config.FinalBeepPath};
    settings.BeepSound = {config.TypeBeepSound, config.IntermediateBeepPath};
    settings.WarningSound = {config.TypeWarningSound, config.WarningBeepPath};
    return settings;
}

void KeepOwnPlace(QWidget* box)
{
    // A window manager that attaches a dialog to its parent (GNOME) centres it on the bar, over
    // the display: the box is tied to no window of the X server, only to the application.
    // Its closing still ends no run: it is not one of the windows whose closing quits.
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->winId();
    if (QWindow* window = box->windowHandle(); window != nullptr)
        window->setTransientParent(nullptr);
}

QPoint EndOfRunBoxPlace(const QRect& barFrame, const QSize& boxFrame, const QRect& screen)
{
    QPoint place(barFrame.left(), barFrame.bottom() + 1 + EndOfRunBoxGap);
    if (place.y() + boxFrame.height() > screen.bottom() + 1)
        place.setY(barFrame.top() - EndOfRunBoxGap - boxFrame.height());
    place.setX(std::clamp(place.x(), screen.left(),
                          std::max(screen.left(), screen.right() + 1 - boxFrame.width())));
    place.setY(std::clamp(place.y(), screen.top(),
                          std::max(screen.top(), screen.bottom() + 1 - boxFrame.height())));
    return place;
}

TNavigChrono::TNavigChrono(const TRunBarSettings& settings, QWidget* owner, const TPacing& pacing)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::NavigChrono>()), FSettings(settings), FPacing(pacing)
{
    const TBusyCursor busy;
    ui->setupUi(this);
    // The buttons' pictures, shared by every opening of the bar (see SharedIcon).
    ui->BtnRun->setIcon(SharedIcon(u":/windows/run.png"_s, u":/windows/run_disabled.png"_s));
    ui->BtnPause->setIcon(SharedIcon(u":/windows/pause.png"_s, u":/windows/pause_disabled.png"_s));
    ui->BtnBeep->setIcon(SharedIcon(u":/windows/beep.png"_s));
    ui->BtnQuit->setIcon(SharedIcon(u":/windows/quit.png"_s));
    ui->BtnEnd->setIcon(SharedIcon(u":/windows/end.png"_s, u":/windows/end_disabled.png"_s));
    ui->BtnRemote->setIcon(SharedIcon(u":/windows/remote.png"_s));
    const TRunSettings& run = FSettings.Run;
    FEndMode = run.EndMode;
    FRunTotal = run.Total;
    // The end button only where a run can go past its end: otherwise the bar is as it always was.
    if (FEndMode == TEndMode::Overtime)
        resize(BarWidthWithEnd, height());
    else
        ui->BtnEnd->hide();
    ui->BtnEnd->setEnabled(false);
    setFixedSize(size());
    if (owner != nullptr) {
        setWindowTitle(owner->windowTitle() + u" - Dialogue de visualisation"_s);
        owner->hide();
    }

    FScreenSize = FSettings.ScreenSize;
    FDisplayScreen = new TDisplayScreen(FSettings.DisplayScreen, owner, this);
    FDisplay = new TWatchChrono(this,
                                FDisplayScreen->Screen() != nullptr
                                    ? DisplaySizeOn(FScreenSize, FDisplayScreen->Area(), BarRoom())
                                    : ScreenSizeAt(FScreenSize),
                                run);
    ui->BtnPause->setEnabled(false);
    ui->TotalTime->setText(TotalTimeText(run.Total));
    ShowBeepTime();
    ui->BtnBeep->setChecked(run.BeepActive);
    FEngine = std::make_unique<TMainThread>(this, FDisplay, run, FPacing);
    // The bar goes where the window manager really puts the display, and comes back to it.
    FFollower = new TStripFollower(FDisplay, this);
    new TKeysBack(this, FDisplay);
    PlaceDisplay();
    // The display changed screens (a projector's cable pulled or plugged in during a run): the
    // display and the bar go with it, and the run goes on.
    connect(FDisplayScreen, &TDisplayScreen::Moved, this, Guarded([this] { PlaceDisplay(); }));
    FDisplayScreen->Follow();

    connect(ui->BtnRun, &QToolButton::clicked, this, Guarded([this] { LaunchChrono(); }));
    connect(ui->BtnPause, &QToolButton::clicked, this, Guarded([this] { PauseChrono(); }));
    connect(ui->BtnBeep, &QToolButton::clicked, this, Guarded([this] { ChangeBeepConfig(); }));
    connect(ui->BtnQuit, &QToolButton::clicked, this, Guarded([this] { WantCloseNavig(); }));
    connect(ui->BtnEnd, &QToolButton::clicked, this, Guarded([this] { EndOvertime(); }));
    // A click opens the remote's window, as the menu entry does; whether the button is pressed
    // in is the remote's state, never the click's.
    connect(ui->BtnRemote, &QToolButton::clicked, this, [this] {
        ui->BtnRemote->setChecked(FRemoteOn);
        emit RemoteWanted();
    });
    SetUpKeys();
    SetUpAdjustments();
}

TNavigChrono::~TNavigChrono()
{
    // The engine stops before the display it talks to goes, with the bar's children.
    FEngine.reset();
}

void TNavigChrono::ShowBeepTime()
{
    // Past the end no beep sounds: the panel says where the run is instead.
    if (IsOvertimePhase(FPhase)) {
        ui->BeepTime->setText(FPhase == TRunPhase::Overtime ? OvertimeText : OvertimeFullText);
        return;
    }
    ui->BeepTime->setText(FSettings.Run.BeepActive
                              ? u"inter beep: %1"_s.arg(DurationText(FSettings.Run.Interval))
                              : BeepOffText);
}

const QString& TNavigChrono::ScreenName() const
{
    return FDisplayScreen->Name();
}

void TNavigChrono::PlaceDisplay()
{
    if (FDisplayScreen->Screen() == nullptr)
        return;
    // Laid out again only for a screen of another size than the one it was built for.
    const QRect area = FDisplayScreen->Area();
    const TScreenSize size = DisplaySizeOn(FScreenSize, area, BarRoom());
    const TWatchLayout& shown = FDisplay->Layout();
    if (size.DigitUnit != shown.Unit || size.Width != shown.Window.width())
        FDisplay->SetScreenSize(size);
    FDisplay->move(area.topLeft());
    move(BarPlaceUnder(FDisplay->frameGeometry()));
    FFollower->Follow();
}

int TNavigChrono::BarRoom() const
{
    // Before the bar is first shown its frame is not known yet: a title bar's worth is kept.
    return std::max(frameGeometry().height(), height() + TitleBarAllowance);
}

void TNavigChrono::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ShowNavigChrono();
}

void TNavigChrono::ShowNavigChrono()
{
    FDisplay->show();
}

void TNavigChrono::LaunchChrono()
{
    ui->BtnPause->setEnabled(true);
    ui->BtnRun->setEnabled(false);
    FStarted = true;
    if (FEngine)
        FEngine->Resume();
    emit StatusChanged();
}

void TNavigChrono::PauseChrono()
{
    if (FEngine)
        FEngine->Suspend();
    ui->BtnPause->setEnabled(false);
    ui->BtnRun->setEnabled(true);
    emit StatusChanged();
}

void TNavigChrono::ChangeBeepConfig()
{
    FSettings.Run.BeepActive = ui->BtnBeep->isChecked();
    emit BeepsSwitched(FSettings.Run.BeepActive);
    if (FEngine)
        FEngine->SetBeepActive(FSettings.Run.BeepActive);
    ShowBeepTime();
    emit StatusChanged();
}

bool TNavigChrono::SwitchBeeps()
{
    ui->BtnBeep->click();
    return FSettings.Run.BeepActive;
}

void TNavigChrono::ShowRemoteOn(bool on)
{
    FRemoteOn = on;
    ui->BtnRemote->setChecked(on);
    ui->BtnRemote->setToolTip(on ? RemoteOnHint : RemoteOffHint);
}

void TNavigChrono::WantCloseNavig()
{
    // Asked by another program while the end-of-run box is open: the box goes first, as its OK
    // would, or the bar could not end its showing before the box did.
    if (FEndBox)
        FEndBox->reject();
    close();
}

void TNavigChrono::closeEvent(QCloseEvent* event)
{
    CloseNavigChrono();
    QDialog::closeEvent(event);
}

void TNavigChrono::keyPressEvent(QKeyEvent* event)
{
    // The bar has no cancel button: Esc does not end a run by accident.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TNavigChrono::SetUpKeys()
{
    // Window shortcuts come before the focused control: Space runs or pauses even when a
    // button has the focus, and never presses Quit. A held key acts once.
    for (const TRunKey& runKey : RunKeys) {
        auto* shortcut = new QShortcut(QKeySequence(runKey.Key), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this, key = runKey.Key] { RunKey(key); });
    }
    // Enter ends an overtime, like the end button; before the end it does nothing.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, Guarded([this] { EndOvertime(); }));
    }
    // The display takes no input and never asks for the keyboard, but a window manager may
    // still give it the keyboard: its keys are the bar's. Being disabled, it has no shortcuts
    // of its own, so the bar catches its key presses.
    FDisplay->installEventFilter(this);
}

void TNavigChrono::RunKey(int key)
{
    const TRunKey* runKey = RunKeyOf(key);
    if (runKey == nullptr)
        return;
    switch (runKey->Action) {
    case TKeyAction::RunOrPause:
        RunOrPauseChrono();
        break;
    case TKeyAction::Beep:
        ui->BtnBeep->click();
        break;
    }
}

void TNavigChrono::SetUpAdjustments()
{
    // Each entry is also a window shortcut, like the run's keys, and the menu shows its key.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const TAdjustment& adjustment : Adjustments) {
        auto* action = new QAction(adjustment.Text.toString(), this);
        action->setShortcut(QKeySequence(adjustment.Key));
        action->setShortcutContext(Qt::WindowShortcut);
        // A held key moves the total once: a key stuck down cannot run the total away.
        action->setAutoRepeat(false);
        connect(action, &QAction::triggered, this,
                Guarded([this, delta = adjustment.Delta] { AdjustRun(delta); }));
        addAction(action);
    }
    ui->BtnRun->setToolTip(ui->BtnRun->toolTip() + AdjustKeysHint);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    auto* remote = new QAction(RemoteMenuText, this);
    remote->setObjectName(u"MPRemote"_s);
    connect(remote, &QAction::triggered, this, [this] { emit RemoteWanted(); });
    addAction(remote);
}

void TNavigChrono::AdjustRun(qint32 delta)
{
    if (!MoveTotal(delta)) {
        if (!FWarning)
            FWarning = std::make_unique<TWarningSound>();
        FWarning->Play();
        emit AdjustmentRefused();
    }
}

std::optional<quint32> TNavigChrono::MoveTotal(qint32 delta)
{
    const std::optional<quint32> total = FEngine ? FEngine->AdjustTotal(delta) : std::nullopt;
    if (total)
        ShowTotalTime(*total);
    return total;
}

void TNavigChrono::ShowTotalTime(quint32 total)
{
    ui->TotalTime->setText(TotalTimeText(total));
    FRunTotal = total;
    emit StatusChanged();
}

bool TNavigChrono::CanRun() const
{
    return ui->BtnRun->isEnabled();
}

bool TNavigChrono::CanPause() const
{
    return ui->BtnPause->isEnabled();
}

TRunStatus TNavigChrono::Status() const
{
    TRunStatus status;
    for (int k = 0; k < 6; ++k) {
        // The digits HH MM SS, tens first: each pair a base-60 place.
        constexpr std::array<quint32, 6> Weights{36000, 3600, 600, 60, 10, 1};
        status.Shown += Weights[size_t(k)] * FDisplay->Digits(k)->CurrentNumber();
    }
    status.Total = FRunTotal;
    status.Elapsed = quint32(std::max(0, FDisplay->Gauge()->Position()));
    status.Warning = FPhase == TRunPhase::Warning;
    if (FPhase == TRunPhase::Ended || FPhase == TRunPhase::OvertimeFull)
        status.State = TRunState::Ended;
    else if (FPhase == TRunPhase::Overtime)
        status.State = TRunState::Overtime;
    else if (ui->BtnPause->isEnabled())
        status.State = TRunState::Running;
    else
        status.State = FStarted ? TRunState::Paused : TRunState::Ready;
    return status;
}

void TNavigChrono::RunOrPauseChrono()
{
    // As a click on whichever of the two buttons is enabled.
    if (ui->BtnRun->isEnabled())
        ui->BtnRun->click();
    else if (ui->BtnPause->isEnabled())
        ui->BtnPause->click();
}

bool TNavigChrono::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FDisplay && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            RunKeyOf(key->key()) != nullptr) {
            if (!key->isAutoRepeat())
                RunKey(key->key());
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!key->isAutoRepeat())
                EndOvertime();
            return true;
        }
        if (const qint32 delta = AdjustmentOf(*key); delta != 0) {
            if (!key->isAutoRepeat())
                AdjustRun(delta);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TNavigChrono::CloseNavigChrono()
{
    if (!FEngine)
        return;
    // The engine's destruction joins its threads at once, whatever the run's state; what it
    // posted before is dropped on arrival, the bar having no engine any more.
    FEngine.reset();
    if (parentWidget() != nullptr) {
        // The main window stays where it was, unless its screen has gone meanwhile.
        BringOnScreen(parentWidget());
        parentWidget()->show();
    }
    // The display goes with the bar, which its owner frees once the showing has ended.
    FDisplay->hide();
}

void TNavigChrono::customEvent(QEvent* event)
{
    if (const TChronoMessage* message = ChronoMessageOf(event))
        Receive(*message);
}

void TNavigChrono::Receive(const TChronoMessage& message)
{
    // Left in the queue by an engine that has been stopped since: nothing to act on.
    if (!FEngine)
        return;
    switch (message.Id()) {
    case WM_CHRONO_FINISHED:
        // A run counting its overtime ends only when that count is full: the class sees it on
        // the display, and the teacher ends the run from the bar.
        if (FEndMode == TEndMode::Stop)
            EndOfRun();
        else
            ui->BtnPause->setEnabled(false);
        return;
    case WM_CHRONO_WARNING:
        PlayWarningSound(FSettings.WarningSound.Type, FSettings.WarningSound.Path);
        return;
    case WM_CHRONO_BARPHASE:
        if (const auto* reached = message.Get<TPhaseReached>())
            ChangePhase(reached->Phase);
        return;
    case WM_CHRONO_BEEP:
        PlayBeepSound(FSettings.BeepSound.Type, FSettings.BeepSound.Path);
        return;
    case WM_CHRONO_FINALSOUND:
        PlayFinalSound(FSettings.FinalSound.Type, FSettings.FinalSound.Path);
        return;
    default:
        return;
    }
}

void TNavigChrono::EndOfRun()
{
    QMessageBox box(QMessageBox::Information, u"Information"_s,
                    u"Le chronométrage est terminé..."_s, QMessageBox::Ok, this);
    // The display stays above every window: the box, above them too, opens where the display
    // cannot cover it, next to the bar.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (const QScreen* shown = screen(); shown != nullptr) {
        const QMargins frame(geometry().left() - frameGeometry().left(),
                             geometry().top() - frameGeometry().top(),
                             frameGeometry().right() - geometry().right(),
                             frameGeometry().bottom() - geometry().bottom());
        // The box takes a frame like the bar's. It is placed by its client area, which Qt
        // positions the same way whether or not the box has its native window yet.
        const QSize client = box.sizeHint();
        const QPoint place =
            EndOfRunBoxPlace(frameGeometry(), client.grownBy(frame), shown->availableGeometry());
        box.setGeometry(QRect(place + QPoint(frame.left(), frame.top()), client));
    }
    KeepOwnPlace(&box);
    FEndBox = &box;
    box.exec();
    // The bar may have been closed while the box was open.
    if (!FEngine)
        return;
    MakeReady();
}

void TNavigChrono::MakeReady()
{
    FStarted = false;
    FEngine.reset();
    // An overtime ended by the teacher was still counting: what that engine had posted must not
    // reach the start picture.
    DiscardChronoMessages(FDisplay);
    DiscardChronoMessages(this);
    FEngine = std::make_unique<TMainThread>(this, FDisplay, FSettings.Run, FPacing);
    ChangePhase(TRunPhase::Normal);
    ui->BtnPause->setEnabled(false);
    ui->BtnRun->setEnabled(true);
    FDisplay->Gauge()->SetPosition(0);
    FDisplay->ResetDigits();
    // A total moved during the run held for that run only.
    ShowTotalTime(FSettings.Run.Total);
}

void TNavigChrono::EndOvertime()
{
    if (!FEngine || !IsOvertimePhase(FPhase))
        return;
    MakeReady();
}

void TNavigChrono::ChangePhase(TRunPhase phase)
{
    FPhase = phase;
    const bool over = IsOvertimePhase(phase);
    ui->BtnEnd->setEnabled(over);
    // Red on the bar too, for the teacher who looks at the laptop rather than the class's screen.
    QPalette colours = palette();
    if (over)
        colours.setColor(QPalette::WindowText, OvertimeTextColour);
    ui->BeepTime->setPalette(colours);
    QFont font = ui->BeepTime->font();
    font.setBold(over);
    ui->BeepTime->setFont(font);
    ShowBeepTime();
    emit StatusChanged();
}

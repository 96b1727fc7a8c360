#include "UMain.h"

#include "uAboutBox.h"
#include "uBusyCursor.h"
#include "uConfig.h"
#include "uFocusKeeper.h"
#include "uNavigChrono.h"
#include "uOptionsScreen.h"
#include "uSettingsErrors.h"
#include "uVarduleApp.h"
#include "uVarduleError.h"
#include "uWindowPlacement.h"
#include "ui_UMain.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPoint>
#include <QScopeGuard>
#include <QShowEvent>
#include <QThread>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The component of a time that a spin field edits, from its Tag: 1 hours, 2 minutes,
// 3 seconds; -1 for any other Tag.
int PartOfTag(const QObject* field)
{
    const int tag = field != nullptr ? field->property("Tag").toInt() : 0;
    return tag >= 1 && tag <= 3 ? tag - 1 : -1;
}

// A save at the end of the session, with no one to choose "Réessayer": tried this many times,
// this far apart.
constexpr int UnattendedSaveAttempts = 3;
constexpr unsigned long UnattendedRetryDelayMs = 500;

const QString BeepOnHint = u"Désactiver les beep"_s;
const QString BeepOffHint = u"Activer les beep"_s;
constexpr int CfgPanelBeepHeight = 158;
constexpr int CfgPanelHeight = 110;
// Where the main window opens (its frame's top-left corner, in screen pixels) until a place is
// stored: the stored place, applied once the window is made, replaces it.
constexpr QPoint FirstPlace(393, 123);

// A plain top-level widget is a mere "filler" to assistive technologies: the main window is
// announced as the program's window.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object)
{
    if (className == "TMain"_L1 && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}
} // namespace

int GradientBandHeight(int clientHeight)
{
    return clientHeight / 64 + 1;
}

void PaintGradient(QPainter& painter, const QSize& clientSize)
{
    const int band = GradientBandHeight(clientSize.height());
    for (int k = 0; k * band < clientSize.height(); ++k)
        painter.fillRect(0, k * band, clientSize.width(), band,
                         QColor(0, 0, std::max(0, 255 - 4 * k)));
}

void ShowSettingsNotKept(const TConfig& config, QWidget* parent)
{
    const std::optional<TSettingsNotKept>& notKept = config.SettingsNotKept();
    if (!notKept)
        return;
    QMessageBox box(QMessageBox::Warning, config.AppCaption(TAppCaption::Title),
                    NotKeptText(notKept->Folder, notKept->Reason), QMessageBox::Ok, parent);
    box.exec();
}

void ShowWithoutActivating(QWidget& window, bool quietly)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating, quietly);
    // A window manager that focuses every new window anyway has the focus given back.
    if (quietly)
        new TFocusKeeper(&window);
}

TMain::TMain(TConfig& config, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::Main>()), FConfig(config)
{
    QAccessible::installFactory(MainWindowAccessible);
    ui->setupUi(this);
    setFixedSize(size());
    move(FirstPlace);
    setWindowTitle(FConfig.AppCaption(TAppCaption::Title));

    FMainPopup = new QMenu(this);
    FMainPopup->setObjectName(u"MainPopup"_s);
    FMainPopup->setAccessibleName(u"Menu de Vardule"_s);
    FMainPopup->addAction(ui->MPOptions);
    FMainPopup->addAction(ui->MPLaunchVardule);
    FMainPopup->addAction(ui->MPAbout);
    FMainPopup->addSeparator()->setObjectName(u"N1"_s);
    FMainPopup->addAction(ui->MPWontQuitAppl);
    // The menu's shortcut works whenever the window is active, not only while the menu is open.
    addAction(ui->MPWontQuitAppl);

    ui->Combosens->setCurrentIndex(FConfig.TypeInc);
    const bool beepActive = FConfig.BeepActive;
    ui->BtnActivateBeep->setChecked(beepActive);
    ui->BtnActivateBeep->setProperty("Tag", beepActive ? 1 : 0);
    BtnActivateBeepClick(ui->BtnActivateBeep);

    // Every handler runs at a slot boundary: an error it throws is shown, not unwound through Qt.
    for (QSpinBox* field : {ui->SpinChour, ui->SpinCmin, ui->SpinCsec})
        connect(field, &QSpinBox::valueChanged, this,
                Guarded([this, field] { changeTotalTime(field); }));
    for (QSpinBox* field : {ui->SpinBhour, ui->SpinBmin, ui->SpinBsec})
        connect(field, &QSpinBox::valueChanged, this,
                Guarded([this, field] { changeInterBeepTime(field); }));
    connect(ui->Combosens, &QComboBox::currentIndexChanged, this,
            Guarded([this] { changeIncrement(); }));
    connect(ui->BtnActivateBeep, &QToolButton::clicked, this,
            Guarded([this] { BtnActivateBeepClick(ui->BtnActivateBeep); }));
    connect(ui->BtnShowChrono, &QPushButton::clicked, this, Guarded([this] { LaunchChrono(); }));
    connect(ui->MPLaunchVardule, &QAction::triggered, this, Guarded([this] { LaunchChrono(); }));
    connect(ui->BtnClose, &QPushButton::clicked, this, Guarded([this] { closeApppl(); }));
    connect(ui->MPWontQuitAppl, &QAction::triggered, this, Guarded([this] { closeApppl(); }));
    connect(ui->MPOptions, &QAction::triggered, this, Guarded([this] { showOptionScreen(); }));
    connect(ui->MPAbout, &QAction::triggered, this, Guarded([this] { showAboutBox(); }));

    // The window's menu and its shortcut work from every control: the number fields' own edit
    // menu and their Ctrl+X (cut) give way to them.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (qobject_cast<QMenu*>(control) == nullptr)
            control->installEventFilter(this);
    }
}

TMain::~TMain() = default;

void TMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown by the program (at start, after a run), not merely brought back from the taskbar.
    if (!event->spontaneous())
        FormShow();
}

void TMain::closeEvent(QCloseEvent* event)
{
    // Should the save fail, the teacher is told which file and why, and chooses: try again,
    // close without saving, or keep the window open. Nothing is lost unseen.
    for (;;) {
        try {
            FormClose();
            event->accept();
            return;
        } catch (const EVarduleError& error) {
            switch (AskAfterFailedSave(error.Message())) {
            case TFailedSaveChoice::Retry:
                continue;
            case TFailedSaveChoice::CloseWithoutSaving:
                event->accept();
                return;
            case TFailedSaveChoice::StayOpen:
                event->ignore();
                return;
            }
        }
    }
}

TMain::TFailedSaveChoice TMain::AskAfterFailedSave(const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, u"Avertissement"_s, reason, QMessageBox::NoButton, this);
    box.setInformativeText(u"Les réglages et la place de la fenêtre ne sont pas enregistrés."_s);
    QPushButton* retry = box.addButton(u"&Réessayer"_s, QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(u"&Fermer sans enregistrer"_s, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(u"&Annuler"_s, QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == retry)
        return TFailedSaveChoice::Retry;
    if (box.clickedButton() == discard)
        return TFailedSaveChoice::CloseWithoutSaving;
    return TFailedSaveChoice::StayOpen;
}

void TMain::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    PaintGradient(painter, size());
}

void TMain::contextMenuEvent(QContextMenuEvent* event)
{
    FMainPopup->popup(event->globalPos());
}

bool TMain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        contextMenuEvent(static_cast<QContextMenuEvent*>(event));
        return true;
    case QEvent::ShortcutOverride:
        // Left unclaimed by the control, the key goes to the menu's shortcut.
        if (const auto* key = static_cast<QKeyEvent*>(event); IsMenuShortcut(*key)) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool TMain::IsMenuShortcut(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* action : FMainPopup->actions()) {
        if (!action->shortcut().isEmpty() &&
            action->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return true;
    }
    return false;
}

void TMain::keyPressEvent(QKeyEvent* event)
{
    // Esc presses the window's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->BtnClose->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMain::LoadSpins(QSpinBox* hours, QSpinBox* minutes, QSpinBox* seconds,
                      const TTimeVardule& time)
{
    // Each field runs its change handler only when the value it shows changes.
    hours->setValue(time.GetPart(0));
    minutes->setValue(time.GetPart(1));
    seconds->setValue(time.GetPart(2));
}

void TMain::FormShow()
{
    setWindowTitle(FConfig.AppCaption(TAppCaption::TitleVersion));
    LoadSpins(ui->SpinChour, ui->SpinCmin, ui->SpinCsec, *FConfig.TotalTime);
    LoadSpins(ui->SpinBhour, ui->SpinBmin, ui->SpinBsec, *FConfig.InterBeepTime);
}

void TMain::FormClose()
{
    // The window's place and every setting reach the file in one replacement.
    const TBusyCursor busy;
    TConfig::TSaveGroup save(FConfig);
    SaveWindowSetting(FConfig, TWindowKind::MainWindow, this);
    FConfig.SaveConfig();
    save.Commit();
}

bool TMain::SaveUnattended()
{
    for (int attempt = 1;; ++attempt) {
        try {
            FormClose();
            return true;
        } catch (const EVarduleError& error) {
            if (attempt == UnattendedSaveAttempts) {
                qCritical("%s", qUtf8Printable(error.Message()));
                return false;
            }
        }
        // A full disk or a busy network home may have room a moment later.
        QThread::msleep(UnattendedRetryDelayMs);
    }
}

void TMain::EndUnattended()
{
    if (TNavigChrono* bar = Stopwatch())
        bar->WantCloseNavig();
    const bool saved = SaveUnattended();
    // Every loop ends, those of the boxes open included; none starts after this.
    TVarduleApp::exit(saved ? 0 : 1);
}

TNavigChrono* TMain::Stopwatch() const
{
    return FStopwatch.data();
}

void TMain::LaunchChrono()
{
    OpenChrono(false);
}

void TMain::LaunchChronoInBackground()
{
    OpenChrono(true);
}

void TMain::OpenChrono(bool inBackground)
{
    // The bar hides this window while it is open and shows it again when it closes. Should the
    // bar fail to be built or shown, this window comes back all the same: the program is never
    // left running without a window.
    const auto showAgain = qScopeGuard([this] {
        FStopwatch.clear();
        if (isHidden())
            show();
        emit StopwatchClosed();
    });
    const auto bar = std::make_unique<TNavigChrono>(RunBarSettingsOf(FConfig), this, FRunPacing);
    connect(bar.get(), &TNavigChrono::BeepsSwitched, this,
            [this](bool on) { FConfig.BeepActive = on; });
    // Asked for by another program, the bar opens without taking the keyboard: Space typed
    // into the teacher's presentation must not reach the run.
    ShowWithoutActivating(*bar, inBackground);
    FStopwatch = bar.get();
    emit StopwatchOpened();
    bar->exec();
}

void TMain::closeApppl()
{
    close();
}

void TMain::changeTotalTime(QObject* sender)
{
    const int part = PartOfTag(sender);
    const auto* field = qobject_cast<const QSpinBox*>(sender);
    if (part < 0 || field == nullptr)
        return;
    FConfig.TotalTime->SetPart(quint8(part), quint8(field->value()));
    // 0:00:00 is no run: the shortest one, a second, is shown and kept instead, so that a run
    // ends the same way counting up and down.
    if (FConfig.TotalTime->Seconds() < TConfig::MinTotalSeconds) {
        FConfig.TotalTime->SetSeconds(TConfig::MinTotalSeconds);
        LoadSpins(ui->SpinChour, ui->SpinCmin, ui->SpinCsec, *FConfig.TotalTime);
    }
}

void TMain::changeInterBeepTime(QObject* sender)
{
    const int part = PartOfTag(sender);
    if (const auto* field = qobject_cast<const QSpinBox*>(sender); part >= 0 && field != nullptr)
        FConfig.InterBeepTime->SetPart(quint8(part), quint8(field->value()));
    if (FConfig.CutIntervalToRun())
        LoadSpins(ui->SpinBhour, ui->SpinBmin, ui->SpinBsec, *FConfig.InterBeepTime);
}

void TMain::changeIncrement()
{
    FConfig.TypeInc = ui->Combosens->currentIndex();
}

void TMain::BtnActivateBeepClick(QObject* sender)
{
    auto* button = qobject_cast<QToolButton*>(sender);
    if (button == nullptr)
        return;
    if (button->property("Tag").toInt() == 1) {
        ui->beepbox->show();
        button->setProperty("Tag", 0);
        ui->cfgpanel->resize(ui->cfgpanel->width(), CfgPanelBeepHeight);
        button->setToolTip(BeepOnHint);
    } else {
        button->setProperty("Tag", 1);
        ui->beepbox->hide();
        button->setChecked(false);
        ui->cfgpanel->resize(ui->cfgpanel->width(), CfgPanelHeight);
        button->setToolTip(BeepOffHint);
    }
    FConfig.BeepActive = !ui->beepbox->isHidden();
}

void TMain::showOptionScreen()
{
    // One window per opening, freed when its modal showing ends, also by an error.
    const auto options = std::make_unique<TOptionsScreen>(FConfig, this);
    options->exec();
}

void TMain::showAboutBox()
{
    ShowAbout(FConfig.VersionInfo());
}

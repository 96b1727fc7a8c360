#include "uWatchChrono.h"

#include "uBoxNumber.h"
#include "uChronoMessages.h"
#include "uDisplayPalette.h"
#include "uGaugeEx.h"
#include "uImage.h"
#include "uPhaseNotice.h"
#include "uPixelRatio.h"
#include "uRunPhaseLook.h"
#include "uScreenAwake.h"
#include "uWatchAccessible.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
constexpr int WindowFontSize = 50;
// A colon's dots: one unit square, in its gap, with their tops 5 and 10 units down the panel.
constexpr std::array<int, 2> ColonDotTopUnits{5, 10};

// Seconds as the gauge takes them, a run of more than 68 years held at its largest.
qint32 GaugeValue(quint32 seconds)
{
    return qint32(std::min<quint32>(seconds, std::numeric_limits<qint32>::max()));
}
} // namespace

QRect TWatchLayout::ColonSquare(int colon, int dot) const
{
    const int top = ColonDotTopUnits.at(size_t(dot)) * Unit;
    return QRect(ColonLefts.at(size_t(colon)), top, Unit, Unit);
}

TWatchLayout WatchLayout(int userScreenSize)
{
    return WatchLayout(ScreenSizeAt(userScreenSize));
}

TWatchLayout WatchLayout(const TScreenSize& size)
{
    TWatchLayout layout;
    const int u = size.DigitUnit;
    const int width = size.Width;
    layout.Unit = u;
    layout.LeftMargin = size.LeftMargin;
    layout.GaugeHeight = size.GaugeHeight;
    const int inside = width - 2 * DisplayEdge;
    layout.Window = QRect(0, 0, width, DisplayHeight(u, layout.GaugeHeight));
    layout.Background =
        QRect(DisplayEdge, DisplayEdge, inside, DigitBoxHeightUnits * u + PanelRowsUnderDigits);
    layout.Gauge = QRect(DisplayEdge, layout.Background.bottom() + 1 + PanelGaugeGap, inside,
                         layout.GaugeHeight);

    // Left to right: a gap between neighbouring boxes; the gaps after the hours and after the
    // minutes hold the colons.
    int x = DisplayEdge + layout.LeftMargin;
    for (size_t k = 0; k < layout.Digits.size(); ++k) {
        layout.Digits[k] = QRect(x, DisplayEdge, DigitBoxWidthUnits * u, DigitBoxHeightUnits * u);
        x += DigitBoxWidthUnits * u;
        if (k == 1 || k == 3)
            layout.ColonLefts[k / 2] = x;
        x += DigitGapUnits * u;
    }
    return layout;
}

TWatchChrono::TWatchChrono(QWidget* owner, const TScreenSize& size, const TRunSettings& run)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus),
      FLayout(WatchLayout(size)), FRun(run)
{
    // Before any title or name is set: Qt 6.8 announces a title change itself, which makes and
    // keeps the window's accessible object, the default one if the factory is not there yet.
    InstallDisplayAccessibility();
    setObjectName(u"WatchChrono"_s);
    setWindowTitle(u"WatchChrono"_s);
    setAccessibleName(u"Chronomètre"_s);
    setAccessibleDescription(u"Le temps du chronométrage, affiché pour la classe"_s);
    move(FLayout.Window.topLeft());

    // Only a picture to look at: no pointer, no activation, no input.
    setCursor(Qt::BlankCursor);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);

    // The margins between and around the children show the button face, whatever the state.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, DisplayPalette::Margin());
    colours.setColor(QPalette::WindowText, QColor(DisplayPalette::WindowText));
    setPalette(colours);
    setAutoFillBackground(true);

    FBackground = new TImage(this);
    FBackground->SetDrawing(
        [this](QImage& pixels, qreal pixelRatio) { DrawBackground(pixels, pixelRatio); });

    FGauge = new TCustomGaugeEx(this);
    FGauge->SetPosition(0);
    FGauge->SetBackgroundColor(DisplayPalette::Margin());
    FGauge->SetShowPercent(true);
    FGauge->setAccessibleName(u"Progression"_s);
    FGauge->setAccessibleDescription(u"Part écoulée du chronométrage"_s);
    FBackground->setAccessibleDescription(u"Temps affiché et progression"_s);
    // The gauge follows the window's font until it fits its own (ApplyLayout).
    setFont(QFont(u"Arial"_s, WindowFontSize));

    for (size_t k = 0; k < FDigits.size(); ++k)
        FDigits[k] = new TBoxNumber(this, FLayout.Unit);

    // The phase notice is only heard; its pixel lies in the window's corner, in the margin.
    FNotice = new TPhaseNotice(this);

    FFlashTimer = new QTimer(this);
    FFlashTimer->setObjectName(u"EndFlash"_s);
    FFlashTimer->setSingleShot(true);
    // A coarse timer may go off a little early; a precise one keeps every step of the flash at
    // least as long as its table says. It runs only for the flash's few seconds.
    FFlashTimer->setTimerType(Qt::PreciseTimer);
    connect(FFlashTimer, &QTimer::timeout, this, [this] { ShowFlashStep(FFlashStep + 1); });
    ApplyLayout();

    FGauge->SetPosition(0);
    FGauge->SetMaximum(GaugeValue(FRun.Total));
    ResetDigits();
}

TWatchChrono::~TWatchChrono() = default;

void TWatchChrono::ApplyLayout()
{
    setFixedSize(FLayout.Window.size());
    FBackground->setGeometry(FLayout.Background);
    FGauge->setGeometry(FLayout.Gauge);
    FGauge->FitFont();
    for (size_t k = 0; k < FDigits.size(); ++k) {
        FDigits[k]->SetUnit(FLayout.Unit);
        FDigits[k]->move(FLayout.Digits[k].topLeft());
    }
}

void TWatchChrono::SetScreenSize(const TScreenSize& size)
{
    const QPoint place = pos();
    FLayout = WatchLayout(size);
    FLayout.Window.moveTopLeft(place);
    ApplyLayout();
    // The colons move with the digits: the panel is drawn again for its new layout.
    FBackground->SetDrawing(
        [this](QImage& pixels, qreal pixelRatio) { DrawBackground(pixels, pixelRatio); });
    update();
}

void TWatchChrono::DrawBackground(QImage& pixels, qreal pixelRatio) const
{
    pixels.fill(QColor(DisplayPalette::PanelGround));
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(DisplayPalette::ColonRim), 1));
    painter.setBrush(QColor(DisplayPalette::ColonDot));
    for (int colon = 0; colon < 2; ++colon) {
        for (int dot = 0; dot < 2; ++dot) {
            // An aliased outline covers its rectangle's right column and bottom row: one less
            // keeps the disc inside its square.
            painter.drawEllipse(
                DeviceRect(FLayout.ColonSquare(colon, dot), pixelRatio).adjusted(0, 0, -1, -1));
        }
    }
}

void TWatchChrono::ResetDigits()
{
    SetPhase(TRunPhase::Normal);
    StopFlash();
    const bool countingDown = FRun.Direction == TCountDirection::Down;
    const std::array<quint8, 6> total = DigitsOf(FRun.Total);
    for (size_t k = 0; k < FDigits.size(); ++k)
        FDigits[k]->SetCurrentNumber(countingDown ? total[k] : 0);
    // A total moved during the last run held for that run only.
    FGauge->SetMaximum(GaugeValue(FRun.Total));
    UpdateSpokenText();
}

QString TWatchChrono::SpokenText() const
{
    return FSpokenText;
}

void TWatchChrono::UpdateSpokenText()
{
    std::array<quint8, 6> shown{};
    for (size_t k = 0; k < FDigits.size(); ++k)
        shown[k] = FDigits[k]->CurrentNumber();
    FSpokenText = WatchSpokenText(shown, FGauge->Percent(), FPhase);
    // A second comes as several messages (the progress, then each changed digit), which are
    // already queued together: the time is told once they are all shown, so that a screen reader
    // hears 00:04:59 once, never the 00:05:09 half-way through the change.
    if (FSpokenText == FAnnounced || FAnnouncing)
        return;
    FAnnouncing = true;
    QMetaObject::invokeMethod(this, &TWatchChrono::AnnounceSpokenText, Qt::QueuedConnection);
}

void TWatchChrono::AnnounceSpokenText()
{
    FAnnouncing = false;
    if (FSpokenText == FAnnounced)
        return;
    FAnnounced = FSpokenText;
    // The label's accessible object reads its name from SpokenText, so this is the one
    // announcement of it: Qt 6.4 keeps a widget's new accessible name without telling anyone,
    // 6.8 tells it itself, and a name set on the widget would go out once on one and twice on
    // the other. Without a listener the event goes no further.
    QAccessibleEvent event(FBackground, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    emit ShownChanged();
}

bool TWatchChrono::Receive(const TChronoMessage& message)
{
    switch (message.Id()) {
    case WM_CHRONO_DIGIT:
        if (const auto* digit = message.Get<TDigitShown>();
            digit != nullptr && digit->Index < FDigits.size())
            FDigits[digit->Index]->SetCurrentNumber(digit->Value);
        UpdateSpokenText();
        return true;
    case WM_CHRONO_PROGRESS:
        if (const auto* progress = message.Get<TProgress>())
            FGauge->SetPosition(GaugeValue(progress->Elapsed));
        UpdateSpokenText();
        return true;
    case WM_CHRONO_TOTAL:
        // The run's total moved: the gauge measures the same position against it.
        if (const auto* moved = message.Get<TTotalMoved>())
            FGauge->SetMaximum(GaugeValue(moved->Total));
        UpdateSpokenText();
        return true;
    case WM_CHRONO_PHASE:
        if (const auto* reached = message.Get<TPhaseReached>();
            reached != nullptr && reached->Phase <= TRunPhase::OvertimeFull)
            SetPhase(reached->Phase);
        return true;
    default:
        return false;
    }
}

void TWatchChrono::SetPhase(TRunPhase phase)
{
    if (phase == FPhase)
        return;
    const TRunPhase from = FPhase;
    FPhase = phase;
    if (FRun.EndFlash && StartsEndFlash(from, phase))
        StartFlash();
    else if (!IsOvertimePhase(phase) && phase != TRunPhase::Ended)
        StopFlash(); // the total moved on: the time is no longer up
    // Each box and the gauge are drawn whole once; the seconds after stay as cheap as before.
    for (TBoxNumber* digit : FDigits)
        digit->SetLitColour(DigitColour(phase));
    // In overtime the gauge shows full, whatever position the engine sends.
    FGauge->SetMode(GaugeModeOf(phase));
    FNotice->Announce(PhaseAnnouncementText(phase, FRun.WarningTime));
    UpdateSpokenText();
}

QString TWatchChrono::PhaseAnnouncement() const
{
    return FNotice->Text();
}

bool TWatchChrono::Flashing() const
{
    return FFlashTimer->isActive();
}

void TWatchChrono::StartFlash()
{
    ShowFlashStep(0);
}

void TWatchChrono::StopFlash()
{
    FFlashTimer->stop();
    SetSegmentsShown(true);
}

void TWatchChrono::ShowFlashStep(size_t step)
{
    if (step >= EndFlashSteps.size()) {
        StopFlash();
        return;
    }
    const TFlashStep& shown = EndFlashSteps[step];
    SetSegmentsShown(shown.Shown);
    FFlashStep = step;
    // The digits arriving meanwhile still reach their boxes: the count goes on underneath.
    if (shown.Milliseconds > 0)
        FFlashTimer->start(shown.Milliseconds);
    else
        FFlashTimer->stop();
}

void TWatchChrono::SetSegmentsShown(bool shown)
{
    for (TBoxNumber* digit : FDigits)
        digit->SetSegmentsShown(shown);
}

void TWatchChrono::customEvent(QEvent* event)
{
    if (const TChronoMessage* message = ChronoMessageOf(event))
        Receive(*message);
}

bool TWatchChrono::event(QEvent* event)
{
    // The class must see the time for the whole run: no screen saver, no sleeping screen, while
    // the display is up.
    if (event->type() == QEvent::Show && !FAwake)
        FAwake = std::make_unique<TScreenAwake>(QGuiApplication::applicationDisplayName(),
                                                u"Chronomètre affiché pour la classe"_s);
    else if (event->type() == QEvent::Hide)
        FAwake.reset();
    if (event->type() == QEvent::WindowActivate) {
        // Should a window manager activate the display anyway, the activation goes back to the
        // run control bar, which keeps the keyboard.
        QWidget* owner = parentWidget();
        if (owner != nullptr && owner->isVisible())
            owner->activateWindow();
        return true;
    }
    return QWidget::event(event);
}

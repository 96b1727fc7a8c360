#pragma once

#include "uRunSettings.h"
#include "uScreenSizes.h"

#include <QRect>
#include <QWidget>
#include <array>
#include <memory>

class QTimer;
class TBoxNumber;
class TChronoMessage;
class TCustomGaugeEx;
class TImage;
class TPhaseNotice;
class TScreenAwake;

// The display window's geometry for one screen size. The window is in screen coordinates, its
// children in window coordinates, the colons in the background's own coordinates.
struct TWatchLayout
{
    int Unit = 0;
    int LeftMargin = 0;
    int GaugeHeight = 0;
    QRect Window;
    QRect Background;
    QRect Gauge;
    std::array<QRect, DigitCount> Digits;
    std::array<int, 2> ColonLefts{}; // hours:minutes, minutes:seconds

    // The square holding dot `dot` (0 upper, 1 lower) of colon `colon`, in background pixels.
    QRect ColonSquare(int colon, int dot) const;
};

// Computes the layout for a screen size.
TWatchLayout WatchLayout(const TScreenSize& size);
// The layout of a fixed size by its index; an index outside 0..4 gets the 800-pixel row.
TWatchLayout WatchLayout(int userScreenSize);

// The big stopwatch display: six seven-segment digits HH:MM:SS with red colons on black and the
// progress gauge under them, borderless at the top-left corner of the screen, above every other
// window. It takes no input, never takes the focus and hides the pointer. The tick engine drives
// it with WM_CHRONO_DIGIT and WM_CHRONO_PROGRESS messages, WM_CHRONO_TOTAL when the run's total
// is moved and WM_CHRONO_PHASE when the run enters another phase: the digits then change colour,
// the gauge its mode (striped in the warning, full with a word in overtime), a screen reader is
// told once, and when the time runs out the digits may flash briefly (TRunSettings::EndFlash).
// While it is shown the screen saver and the display's power saving are held off (see
// TScreenAwake).
class TWatchChrono : public QWidget
{
    Q_OBJECT

public:
    // Builds the window, at (0, 0), for a screen size and a run (its total and direction); does
    // not show it.
    TWatchChrono(QWidget* owner, const TScreenSize& size, const TRunSettings& run);
    ~TWatchChrono() override;

    TCustomGaugeEx* Gauge() const { return FGauge; }
    TImage* Background() const { return FBackground; }
    TBoxNumber* Digits(int index) const { return FDigits.at(size_t(index)); }
    const TWatchLayout& Layout() const { return FLayout; }
    // The phase the engine last told, Normal before any and after ResetDigits.
    TRunPhase Phase() const { return FPhase; }
    // What screen readers were last told of the phase ("Temps écoulé"); empty in the normal
    // phase. It is the name of the phase notice, which appears once each time a phase is entered.
    QString PhaseAnnouncement() const;
    TPhaseNotice* PhaseNotice() const { return FNotice; }
    // The end flash: its timer (single-shot, one step at a time), and whether it is under way.
    QTimer* FlashTimer() const { return FFlashTimer; }
    bool Flashing() const;

    // Lays the window out again for another size, in place, shown or not: the digits keep their
    // values, the gauge its position and maximum; the window keeps its top-left corner.
    void SetScreenSize(const TScreenSize& size);

    // Shows the picture before a run: 00:00:00 counting up, the total time counting down, the
    // gauge measured against the run's total; back to the normal phase, lime digits and the plain
    // gauge, with any flash stopped.
    void ResetDigits();
    // What a screen reader reads of the display, "00:04:59, 2 %": the name of the time's label
    // (the background panel), set again whenever the digits or the percentage change, and
    // announced once the messages queued with the change have all been shown.
    QString SpokenText() const;
    // Shows what one engine message tells; true when it is one of the display's messages. A
    // digit index outside 0..5 is ignored, as is a phase outside TRunPhase; a digit value above 9
    // raises EVarduleError. The engine's posted messages arrive here through customEvent.
    bool Receive(const TChronoMessage& message);

Q_SIGNALS:
    // The time or the gauge shown changed, told once the messages of the change are all shown
    // (with the spoken text): what a view of the display elsewhere follows.
    void ShownChanged();

protected:
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void ApplyLayout();
    void UpdateSpokenText();
    void AnnounceSpokenText();
    void SetPhase(TRunPhase phase);
    void StartFlash();
    void StopFlash();
    // Shows the flash's step `step` and times the next; the last step ends the flash.
    void ShowFlashStep(size_t step);
    void SetSegmentsShown(bool shown);
    // The black panel with its red colon dots, in device pixels.
    void DrawBackground(QImage& pixels, qreal pixelRatio) const;

    TWatchLayout FLayout;
    TRunSettings FRun;
    TImage* FBackground = nullptr;
    TCustomGaugeEx* FGauge = nullptr;
    std::array<TBoxNumber*, DigitCount> FDigits{};
    TRunPhase FPhase = TRunPhase::Normal;
    QString FSpokenText;
    QString FAnnounced;       // the spoken text screen readers were last told
    bool FAnnouncing = false; // an announcement is queued
    TPhaseNotice* FNotice = nullptr;
    QTimer* FFlashTimer = nullptr;
    size_t FFlashStep = 0;                // the step the flash shows while its timer runs
    std::unique_ptr<TScreenAwake> FAwake; // while shown
};

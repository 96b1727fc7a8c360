#pragma once

#include "uTopsClock.h"

#include <QWidget>
#include <functional>
#include <memory>

class QTimer;
class TWarningSound;

namespace Ui {
class HMS;
}

// The tops clock window: the elapsed time since the last reset, a top every TopInterval
// seconds, the log of memorised times and its copy to the clipboard.
class THMS : public QWidget
{
    Q_OBJECT

public:
    // What a top plays when "Son" is ticked.
    using TWarn = std::function<void()>;

    // `clock` measures the elapsed time; `warn` defaults to the desktop's warning sound.
    explicit THMS(vavedav::TClock clock = vavedav::SteadyClock(), TWarn warn = {},
                  QWidget* parent = nullptr);
    ~THMS() override;

    int TopInterval() const { return FClock.TopInterval(); }
    const vavedav::TTopsClock& Clock() const { return FClock; }

public slots:
    // First showing or activation of the window: interval 20 s, clock reset, focus on "Zéro !".
    void FormActivate();
    void Timer1Timer();
    void Button2Click();      // reset
    void Button3Click();      // memorise the elapsed time
    void SpeedButton1Click(); // copy the log to the clipboard
    void Button1Click();      // close
    void UpDown1Changing();
    void Edit1Change();
    void cbsonClick();
    void Image2Click(); // open or close the cover of the interval settings

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetUpLooks();

    std::unique_ptr<Ui::HMS> ui;
    QTimer* FTimer1;
    vavedav::TTopsClock FClock;
    std::unique_ptr<TWarningSound> FSound;
    TWarn FWarn;
    bool FActivated = false;
};

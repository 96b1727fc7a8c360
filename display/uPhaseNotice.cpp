#include "uPhaseNotice.h"

TPhaseNotice::TPhaseNotice(QWidget* owner) : QWidget(owner)
{
    setGeometry(0, 0, 1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TPhaseNotice::Announce(const QString& text)
{
    setAccessibleName(text);
    // Hidden and shown again, it appears anew: Qt tells assistive technologies of the "showing"
    // state once for each Announce, and never in between.
    hide();
    if (!text.isEmpty())
        show();
}

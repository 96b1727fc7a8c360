/*
 * Draws the page's address as a QR code and keeps a dialog in step with the remote. The changing
 * parts are set in ShowState alone, which reads the remote afresh each time; ShowWindow calls it
 * after trying to start, and the Changed signal calls it afterwards. The one thing remembered
 * between calls is the reason of a failed start.
 */
#include "uRemoteWindow.h"

#include "uQrCode.h"
#include "uRemoteControl.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The quiet zone a reader needs around a code, in modules.
constexpr int QuietModules = 4;
// A module's side on the screen: a phone reads the code from an arm's length.
constexpr int ModulePixels = 6;

} // namespace

QImage QrPicture(const TQrCode& code, int module)
{
    if (code.IsEmpty() || module <= 0)
        return {};
    // The quiet zone counts on both sides: a code of 21 modules at 6 pixels gives (21 + 8) * 6 =
    // 174 pixels.
    const int side = (code.Size() + 2 * QuietModules) * module;
    QImage picture(side, side, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. The fill supplies the quiet zone and the light modules,
    // so the loop paints only dark ones.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < code.Size(); ++y) {
        for (int x = 0; x < code.Size(); ++x) {
            if (code.IsDark(x, y))
                painter.fillRect((x + QuietModules) * module, (y + QuietModules) * module, module,
                                 module, Qt::black);
        }
    }
    return picture;
}

// The labels and the address stay blank until ShowState is called, so the caller does that before
// showing the window.
TRemoteWindow::TRemoteWindow(TRemoteControl& remote, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), FRemote(remote),
      FCode(new QLabel(this)), FHelp(new QLabel(this)), FAddress(new QLineEdit(this)),
      FPhones(new QLabel(this)), FCopy(new QPushButton(u"Copier l'adresse"_s, this)),
      FStop(new QPushButton(u"Arrêter la télécommande"_s, this))
{
    setObjectName(u"RemoteWindow"_s);
    setWindowTitle(u"Télécommande"_s);
    FCode->setObjectName(u"RemoteCode"_s);
    FCode->setAlignment(Qt::AlignCenter);
    FHelp->setObjectName(u"RemoteHelp"_s);
    FHelp->setWordWrap(true);
    FAddress->setObjectName(u"RemoteAddress"_s);
    FAddress->setReadOnly(true);
    FPhones->setObjectName(u"RemotePhones"_s);
    FCopy->setObjectName(u"BtnCopyAddress"_s);
    FStop->setObjectName(u"BtnStopRemote"_s);
    auto* closing = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FCopy);
    buttons->addWidget(FStop);
    buttons->addStretch();
    buttons->addWidget(closing);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FHelp);
    layout->addWidget(FCode);
    layout->addWidget(FAddress);
    layout->addWidget(FPhones);
    layout->addLayout(buttons);

    // The Close button has the reject role, hence this signal. Closing only hides the dialog, and
    // ShowWindow can show the same one again.
    connect(closing, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(FCopy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(FAddress->text()); });
    connect(FStop, &QPushButton::clicked, this, [this] {
        // Stop emits Changed, so the window already shows the remote as off when it closes.
        FRemote.Stop();
        close();
    });
    // Passes the stored reason back in, so that a change while the remote is off does not erase
    // it.
    connect(&FRemote, &TRemoteControl::Changed, this, [this] { ShowState(FFailure); });
}

void TRemoteWindow::ShowState(const QString& failure)
{
    // `failure` may be FFailure itself; the conditional makes a copy before the assignment. Being
    // on clears the reason, so a later Stop shows the plain "éteinte" text rather than an old
    // failure.
    FFailure = FRemote.IsOn() ? QString() : failure;
    // One encoded string serves the QR code, the field and, through the field, the clipboard.
    const QString address = FRemote.PageUrl().toString(QUrl::FullyEncoded);
    if (FRemote.IsOn()) {
        FHelp->setText(u"Sur un téléphone du même réseau, lisez ce code ou ouvrez cette adresse. "
                       u"Elle ne vaut que tant que la télécommande est allumée."_s);
        FCode->setPixmap(
            QPixmap::fromImage(QrPicture(TQrCode::Encode(address.toUtf8()), ModulePixels)));
        FPhones->setText(FRemote.Phones() == 0 ? u"Aucun téléphone connecté."_s
                         : FRemote.Phones() == 1
                             ? u"1 téléphone connecté."_s
                             : u"%1 téléphones connectés."_s.arg(FRemote.Phones()));
    } else {
        FHelp->setText(FFailure.isEmpty()
                           ? u"La télécommande est éteinte."_s
                           : u"La télécommande n'a pas pu s'allumer : "_s + FFailure);
        FCode->clear();
        FPhones->clear();
    }
    // Done in both cases: the address is empty while off, so the old token does not linger in the
    // hidden field.
    FAddress->setText(address);
    FAddress->setVisible(FRemote.IsOn());
    FCode->setVisible(FRemote.IsOn());
    FCopy->setEnabled(FRemote.IsOn());
    FStop->setEnabled(FRemote.IsOn());
}

#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;
class TQrCode;
class TRemoteControl;

// A QR code as a picture: black modules of `module` pixels on white, with the quiet zone of
// four modules around it that readers need; a null image for an empty code.
QImage QrPicture(const TQrCode& code, int module);

// The remote's window: the QR code and the address of the page, with its token, how many
// phones follow, and the button that turns the remote off. Closing the window leaves the
// remote on.
class TRemoteWindow : public QDialog
{
    Q_OBJECT

public:
    TRemoteWindow(TRemoteControl& remote, QWidget* owner);

    // Shows the remote as it is now, or `failure` when it could not be turned on.
    void ShowState(const QString& failure = {});

private:
    TRemoteControl& FRemote;
    QLabel* FCode;
    QLabel* FHelp;
    QLineEdit* FAddress;
    QLabel* FPhones;
    QPushButton* FCopy;
    QPushButton* FStop;
    QString FFailure;
};

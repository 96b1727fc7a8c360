#pragma once

#include "uAboutText.h"
#include "uClickLabel.h"
#include "uSingleForm.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class TInfoVersion;

namespace Ui {
class TAboutBox;
}

// The number of the about box's mail cursor in the application's cursor table.
inline constexpr int crMail = 51;

// Shows the modal about box for the program of info, with its note lines; returns when it
// closes.
void ShowAbout(const TInfoVersion& info);

// The modal "A propos..." box: title and version, the maker's credit and mail line, and a
// read-only list with the description, "info.add", the notes and the host system.
// One box per opening: its creator frees it once ShowInfo has returned.
class TAboutBox : public TSingleForm
{
    Q_OBJECT

public:
    // programFilePath gives the title, the program file's name for the mail and the folder
    // where "info.add" is looked for.
    TAboutBox(QWidget* owner, const TInfoVersion* info,
              const QString& programFilePath = QCoreApplication::applicationFilePath());
    ~TAboutBox() override;

    // Fills the information list from the version data and notes, then shows the box modally;
    // returns when it is closed.
    virtual void ShowInfo(const QStringList& notes);
    // Drops the information source and frees the picture.
    void ReleasePicture();

    int BoxWidth() const { return FLayout.BoxWidth; }
    int BoxHeight() const { return FLayout.BoxHeight; }
    const QImage* Picture() const { return FPicture ? &*FPicture : nullptr; }

    QPushButton* OkButton = nullptr;
    TClickLabel* MailLabel = nullptr; // only with a mail address
    QPlainTextEdit* InfoMemo = nullptr;

    static QFont TitleFont();
    static QFont VersionFont();
    static QFont BodyFont();

public Q_SLOTS:
    // Opens a new mail to the maker with the program's identity filled in. When the desktop
    // reports that it could not, a warning says so; the box stays open.
    void SendMail();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillInfo(const QStringList& notes);
    void MailFailed();
    TClickLabel* MakeAddressLabel(int top, const QString& text, const QString& hint);
    void BuildPicture();

    std::unique_ptr<Ui::TAboutBox> ui;
    const TInfoVersion* FInfo;
    QString FProgramFilePath;
    QString FTitle;
    QString FVersionText;
    QString FCredit;
    TAboutLayout FLayout;
    std::optional<QImage> FPicture;
};

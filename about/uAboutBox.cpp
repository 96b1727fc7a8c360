#include "uAboutBox.h"

#include "uBusyCursor.h"
#include "uInfoVersion.h"
#include "uScreenCursors.h"
#include "uShellOpen.h"
#include "uVarduleError.h"
#include "ui_uAboutBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

constexpr int IconSize = 32;

// Where the painted texts and the address lines sit in the client area. The picture, twice the
// icon's size, is in the top-left corner; the title and the version right of it; the credit
// line under it, and the mail line below the credit.
constexpr int Margin = 8;
constexpr QPoint PictureAt{Margin, Margin};
constexpr int TextLeft = Margin + 2 * IconSize + Margin;
constexpr int TitleTop = Margin;
constexpr int VersionTop = 40;
constexpr int CreditTop = 80;
constexpr int MailTop = CreditTop + AboutAddressLineHeight;
// The clickable address, after its caption "eMail:".
constexpr int AddressLeft = 40;

// The picture shown for a program that has no window icon of its own: a stopwatch.
QIcon StopwatchIcon()
{
    QImage image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(13, 1, 6, 4));                // crown
    p.drawLine(QPointF(24.5, 6.5), QPointF(27, 4)); // side button
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(3, 6, 26, 25)); // dial
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    for (int i = 0; i < 12; ++i) { // five-minute marks
        p.save();
        p.translate(16, 18.5);
        p.rotate(30.0 * i);
        p.drawLine(QPointF(0, -10.5), QPointF(0, i % 3 == 0 ? -8 : -9.5));
        p.restore();
    }
    p.setPen(QPen(QColor(220, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 18.5), QPointF(21.5, 11.5)); // hand
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(16, 18.5), 1.8, 1.8);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

QColor ButtonFace(const QWidget* widget)
{
    return widget->palette().color(QPalette::Button);
}

} // namespace

QFont TAboutBox::TitleFont()
{
    QFont font(u"arial"_s, 16, QFont::Bold, true);
    return font;
}

QFont TAboutBox::VersionFont()
{
    return QFont(u"arial"_s, 14, QFont::Normal, true);
}

QFont TAboutBox::BodyFont()
{
    return QFont(u"arial"_s, 8);
}

TAboutBox::TAboutBox(QWidget* owner, const TInfoVersion* info, const QString& programFilePath)
    : TSingleForm(owner), ui(std::make_unique<Ui::TAboutBox>()), FInfo(info),
      FProgramFilePath(programFilePath)
{
    const TBusyCursor busy;
    if (FInfo == nullptr)
        throw EVarduleError(u"uAboutBox.TAboutBox: aucune information de version"_s);

    // The mail cursor goes into the application's table at each opening.
    SetScreenCursor(crMail, CursorFromResource(u":/about/crMail.cursor"_s));

    // The box's own description replaces the plain window's.
    ui->setupUi(this);
    OkButton = ui->OkButton;
    InfoMemo = ui->InfoMemo;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setSizeGripEnabled(false);

    // Texts first, so the box never needs its information source to paint.
    FTitle = ApplicationTitle(FProgramFilePath);
    FCredit = CreditLine(*FInfo);
    FVersionText = VersionLine(*FInfo);
    // The title, version and credit are painted: a screen reader reads them here.
    setAccessibleDescription(FTitle % u", "_s % FVersionText % u", "_s % FCredit);
    const QString mail = FInfo->GetInfo(TInfoPreDef::eMail);
    const bool hasMail = IsRegistered(mail);

    setFont(BodyFont());
    FLayout = AboutLayout(QFontMetrics(TitleFont(), this).horizontalAdvance(FTitle),
                          QFontMetrics(BodyFont(), this).horizontalAdvance(FCredit), hasMail);

    if (hasMail) {
        MailLabel = MakeAddressLabel(MailTop, mail, u"Contacter l'auteur"_s);
        MailLabel->setCursor(ScreenCursor(crMail));
        connect(MailLabel, &TClickLabel::Clicked, this, &TAboutBox::SendMail);
    }

    InfoMemo->setGeometry(FLayout.InfoMemo);
    InfoMemo->setBackgroundVisible(false);
    QPalette memoPalette = InfoMemo->palette();
    memoPalette.setColor(QPalette::Base, ButtonFace(this));
    InfoMemo->setPalette(memoPalette);
    InfoMemo->viewport()->setCursor(QCursor(Qt::ArrowCursor));
    InfoMemo->installEventFilter(this);

    OkButton->setGeometry(FLayout.OkButton);
    connect(OkButton, &QPushButton::clicked, this, &QWidget::close);

    setFixedSize(FLayout.BoxWidth, FLayout.BoxHeight);
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    BuildPicture();
}

TAboutBox::~TAboutBox() = default;

TClickLabel* TAboutBox::MakeAddressLabel(int top, const QString& text, const QString& hint)
{
    auto* label = new TClickLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(BodyFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    // On the button-face ground a child would otherwise write in the button-text colour.
    label->setForegroundRole(QPalette::WindowText);
    label->setToolTip(hint);
    label->adjustSize();
    label->move(AddressLeft, top);
    return label;
}

void TAboutBox::BuildPicture()
{
    try {
        QIcon icon = QGuiApplication::windowIcon();
        if (icon.isNull())
            icon = StopwatchIcon();
        QImage bitmap(IconSize, IconSize, QImage::Format_RGB32);
        if (bitmap.isNull())
            return;
        bitmap.fill(ButtonFace(this));
        {
            QPainter painter(&bitmap);
            icon.paint(&painter, bitmap.rect());
        }
        QImage stretched = bitmap.scaled(IconSize * 2, IconSize * 2, Qt::IgnoreAspectRatio,
                                         Qt::FastTransformation);
        if (!stretched.isNull())
            FPicture = std::move(stretched);
    } catch (const std::exception&) {
        // The box shows without its picture.
        FPicture.reset();
    }
}

void TAboutBox::ShowInfo(const QStringList& notes)
{
    FillInfo(notes);
    InfoMemo->repaint();
    exec();
}

void TAboutBox::FillInfo(const QStringList& notes)
{
    if (FInfo == nullptr)
        throw EVarduleError(u"uAboutBox.TAboutBox.ShowInfo: information de version libérée"_s);
    const QString folder = QFileInfo(FProgramFilePath).absolutePath();
    const QStringList lines = AboutInfoLines(*FInfo, ReadInfoAdd(folder), notes);
    InfoMemo->setPlainText(lines.join(u'\n'));
    // The list is read from its first line.
    InfoMemo->moveCursor(QTextCursor::Start);
    InfoMemo->verticalScrollBar()->setValue(0);
}

void TAboutBox::ReleasePicture()
{
    FInfo = nullptr;
    FPicture.reset();
}

void TAboutBox::SendMail()
{
    const TBusyCursor busy;
    if (FInfo == nullptr)
        return;
    const TMailMessage mail = MailMessage(*FInfo, FTitle, QFileInfo(FProgramFilePath).fileName());
    ShellOpen(mail.Url(), this, [this] { MailFailed(); });
}

void TAboutBox::MailFailed()
{
    // The warning is read with the ordinary pointer, not the busy one.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    QMessageBox::warning(this, u"Avertissement"_s, u"Erreur lors de l'essai d 'envoie du Mail"_s,
                         QMessageBox::Ok);
}

void TAboutBox::paintEvent(QPaintEvent* event)
{
    TSingleForm::paintEvent(event);
    QPainter painter(this);
    if (FPicture)
        painter.drawImage(PictureAt, *FPicture);

    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(ButtonFace(this));
    painter.setPen(palette().color(QPalette::WindowText));
    const auto textAt = [&painter](const QFont& font, int x, int y, const QString& text) {
        painter.setFont(font);
        painter.drawText(QPoint(x, y + QFontMetrics(font, painter.device()).ascent()), text);
    };
    textAt(TitleFont(), TextLeft, TitleTop, FTitle);
    textAt(VersionFont(), TextLeft, VersionTop, FVersionText);
    textAt(BodyFont(), Margin, CreditTop, FCredit);
    if (MailLabel != nullptr)
        textAt(BodyFont(), Margin, MailTop, u"eMail:"_s);
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        OkButton->click();
        return;
    }
    TSingleForm::keyPressEvent(event);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == InfoMemo && event->type() == QEvent::FocusIn) {
        OkButton->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return TSingleForm::eventFilter(watched, event);
}

void ShowAbout(const TInfoVersion& info)
{
    // The box is released by this caller once its showing ends, normally or by an error; it
    // never deletes itself under the caller's feet.
    const auto box = std::make_unique<TAboutBox>(QApplication::activeWindow(), &info);
    const auto release = qScopeGuard([&box] { box->ReleasePicture(); });
    box->ShowInfo(info.Notes());
}

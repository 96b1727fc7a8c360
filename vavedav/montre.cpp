#include "montre.h"

#include "uClickLabel.h"
#include "uWarningSound.h"
#include "ui_montre.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace {

// A plain top-level widget is a mere "filler" to assistive technologies: vavedav's window is
// announced as the program's window.
QAccessibleInterface* WindowAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1StringView("THMS") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

const QColor LightBackground(234, 247, 251);
const QColor Navy(0, 0, 128);
const QColor SoundBackground(31, 165, 207);

// What the interval box lets be typed: a whole number of 0 to 100 seconds, leading zeros
// allowed, or nothing while a new one is typed. Any other key is refused as it is typed, so the
// digits already there stay as they are.
const QRegularExpression IntervalText(QStringLiteral("0*(100|[1-9]?[0-9])?"));

// The window's fixed size and where it opens on the screen.
constexpr QSize WindowSize(488, 248);
constexpr QPoint WindowPlace(217, 195);

// The clock shows tenths: it is looked at ten times a second.
constexpr int ClockTickMs = 100;

// The seconds between two tops when vavedav opens.
constexpr int StartTopInterval = 20;

constexpr int CoverOpenHeight = 7;
constexpr int CoverClosedHeight = 57;

void SetPixelFont(QWidget* widget, const QStringList& families, int pixels, bool bold = false,
                  bool italic = false)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    widget->setFont(font);
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

THMS::THMS(vavedav::TClock clock, TWarn warn, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::HMS>()), FTimer1(new QTimer(this)),
      FClock(std::move(clock)), FWarn(std::move(warn))
{
    QAccessible::installFactory(WindowAccessible);
    ui->setupUi(this);
    // A tool window: small caption, close button only, no minimise or maximise; and, though
    // such windows do not usually end a program, closing this one ends vavedav.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_QuitOnClose);
    setFixedSize(WindowSize);
    move(WindowPlace);
    SetUpLooks();

    if (!FWarn) {
        FSound = std::make_unique<TWarningSound>();
        FWarn = [this] { FSound->Play(); };
    }

    connect(FTimer1, &QTimer::timeout, this, &THMS::Timer1Timer);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &THMS::Button2Click);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &THMS::Button3Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &THMS::SpeedButton1Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &THMS::Button1Click);
    connect(ui->UpDown1, &TUpDown::changing, this, &THMS::UpDown1Changing);
    ui->Edit1->setValidator(new QRegularExpressionValidator(IntervalText, ui->Edit1));
    // The arrows write their position into the edit box, as an up-down does to its buddy; the
    // number being typed is left as it is.
    connect(ui->UpDown1, &TUpDown::positionChanged, this, [this](int position) {
        if (vavedav::LeadingNumber(ui->Edit1->text()) != position)
            ui->Edit1->setText(QString::number(position));
    });
    connect(ui->Edit1, &QLineEdit::textChanged, this, &THMS::Edit1Change);
    // Once typing is over, the box shows the interval plainly ("0" for an emptied box, "7" for
    // "007").
    connect(ui->Edit1, &QLineEdit::editingFinished, this, [this] {
        const QString shown = QString::number(ui->UpDown1->position());
        if (ui->Edit1->text() != shown)
            ui->Edit1->setText(shown);
    });
    connect(ui->cbson, &QCheckBox::clicked, this, &THMS::cbsonClick);
    // The title lies on the strip: either opens or closes the cover.
    connect(ui->Image2, &TClickLabel::Clicked, this, &THMS::Image2Click);
    connect(ui->Image1, &TClickLabel::Clicked, this, &THMS::Image2Click);

    FTimer1->setTimerType(Qt::PreciseTimer);
    FTimer1->start(ClockTickMs);
}

THMS::~THMS()
{
    // The box loses the focus as the window goes, after this form is gone: what it says then
    // concerns no one.
    ui->Edit1->blockSignals(true);
}

void THMS::SetUpLooks()
{
    SetPixelFont(this, {QStringLiteral("Times New Roman")}, 16, true);
    SetColour(this, QPalette::WindowText, Qt::black);

    for (QWidget* widget : {static_cast<QWidget*>(ui->Panel1), static_cast<QWidget*>(ui->Panel2),
                            static_cast<QWidget*>(ui->Label2)})
        SetColour(widget, QPalette::Window, LightBackground);
    SetColour(ui->Memo, QPalette::Base, LightBackground);
    // A check box fills its background with the button colour.
    SetColour(ui->cbson, ui->cbson->backgroundRole(), SoundBackground);

    // The clock's line is 93 pixels high, which for Times New Roman is an 84-pixel em; so the
    // widest text, "00:00:00,0", fits the label's 415 pixels.
    SetPixelFont(ui->Label1, {QStringLiteral("Times New Roman")}, 84);
    SetColour(ui->Label1, QPalette::WindowText, Navy);
    // A label of fixed size asks its panel for no new layout at each of its ten texts a second;
    // plain text spares it the look for markup in each.
    ui->Label1->setFixedSize(ui->Label1->size());
    ui->Label1->setTextFormat(Qt::PlainText);

    SetPixelFont(ui->Memo, {QStringLiteral("Times New Roman")}, 11);
    SetColour(ui->Memo, QPalette::Text, Qt::black);
    QTextOption rightAligned(Qt::AlignRight);
    rightAligned.setWrapMode(QTextOption::NoWrap);
    ui->Memo->document()->setDefaultTextOption(rightAligned);

    SetPixelFont(ui->Label2, {QStringLiteral("Times New Roman")}, 27, true);
    SetColour(ui->Label2, QPalette::WindowText, Navy);

    SetPixelFont(ui->Label4, {QStringLiteral("Arial")}, 16, true);
    SetPixelFont(ui->Label3, {QStringLiteral("Arial")}, 16, true);
    // Where MS Sans Serif is missing, a sans serif of Arial's widths keeps "Intervalle" in its box.
    SetPixelFont(ui->Label6, {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
                 19);
    SetPixelFont(ui->Edit1, {QStringLiteral("Arial")}, 16, true);
    SetPixelFont(ui->Label5, {QStringLiteral("Times New Roman")}, 19);
    SetPixelFont(ui->Label8, {QStringLiteral("Times New Roman")}, 11, false, true);
    SetColour(ui->Label8, QPalette::WindowText, Navy);

    // These labels take the size of their text.
    for (QLabel* label : {ui->Label4, ui->Label3, ui->Label5, ui->Label8})
        label->adjustSize();
    ui->ImageLI->adjustSize();
}

void THMS::FormActivate()
{
    if (FActivated)
        return;
    FActivated = true;
    ui->UpDown1->setPosition(StartTopInterval);
    FClock.SetTopInterval(StartTopInterval);
    Button2Click();
    ui->BitBtn1->setFocus(Qt::ActiveWindowFocusReason);
}

void THMS::Timer1Timer()
{
    const vavedav::TTopsClock::TTick tick = FClock.Tick();
    ui->Label1->setText(tick.clockText);
    if (!tick.top)
        return;
    if (ui->cbson->isChecked())
        FWarn();
    ui->Label2->setText(tick.topText);
}

void THMS::Button2Click()
{
    FClock.Reset();
    ui->Label1->setText(QStringLiteral("00:00:00"));
    ui->Label2->setText(QStringLiteral("0.00"));
    ui->Memo->clear();
}

void THMS::Button3Click()
{
    QTextDocument* log = ui->Memo->document();
    QTextCursor cursor(log);
    cursor.movePosition(QTextCursor::End);
    // A new line goes into the empty line at the end, if there is one.
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    cursor.insertText(vavedav::SecondsField(FClock.ElapsedTime(), 1));
    ui->Memo->setTextCursor(cursor);
    ui->Memo->ensureCursorVisible();
}

void THMS::SpeedButton1Click()
{
    ui->Memo->selectAll();
    const QString text = vavedav::ClipboardText(ui->Memo->toPlainText());
    // An empty log leaves whatever the clipboard holds, as copying an empty selection does.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void THMS::Button1Click()
{
    close();
}

void THMS::UpDown1Changing()
{
    ui->Edit1->setText(QString::number(ui->UpDown1->position()));
    FClock.SetTopInterval(ui->UpDown1->position());
}

void THMS::Edit1Change()
{
    ui->UpDown1->setPosition(vavedav::LeadingNumber(ui->Edit1->text()));
    const int position = ui->UpDown1->position();
    FClock.SetTopInterval(position);
    // A text out of range, which only the program can put there, comes back as the position it
    // gave; what is being typed is never rewritten.
    if (vavedav::LeadingNumber(ui->Edit1->text()) != position)
        ui->Edit1->setText(QString::number(position));
}

void THMS::cbsonClick()
{
    ui->Edit1->setEnabled(ui->cbson->isChecked());
}

void THMS::Image2Click()
{
    ui->Panel2->resize(ui->Panel2->width(), ui->Panel2->height() == CoverClosedHeight
                                                ? CoverOpenHeight
                                                : CoverClosedHeight);
}

void THMS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window comes up active; starting here as well keeps a window that the window manager
    // does not activate from ticking with an interval of 0.
    FormActivate();
}

void THMS::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

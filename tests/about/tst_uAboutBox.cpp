/*
 * Checks the about box: its measures, the text of its list, the mail address, the cursors, the
 * picture and the ways it closes. A test that opens a box builds its version data first, in most
 * cases with a temporary program folder whose info.add feeds the list, and then reads the box's
 * public widgets or a rendered image. Calls that show something modal block, so those tests queue
 * a zero-delay timer beforehand; it fires in the modal event loop, records what is on screen and
 * closes it. The mailto: handler and the override cursor are shared by the whole process, so
 * init() and cleanup() reset or check them around each test.
 */
#include "AboutBoxFixture.h"
#include "LabelsFit.h"
#include "uAboutBox.h"
#include "uAboutText.h"
#include "uScreenCursors.h"
#include "uVarduleError.h"

#include <QApplication>
#include <QBitmap>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Receives what the desktop would open for a mailto: address.
class TMailCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices finds this by the name "open" given to setUrlHandler, so it must stay a
    // slot with that name that takes one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

// A folder standing for the program's own, with "Vardule.exe" in it and maybe "info.add".
struct TProgramFolder
{
    // Deletes the folder and its contents when the struct goes out of scope, so the struct must
    // outlive whatever still reads from it.
    QTemporaryDir dir;
    // Only makes the path; no file of that name is created. The box is given this path, and the
    // tests put info.add in the same folder.
    QString ProgramPath() const { return dir.filePath(u"Vardule.exe"_s); }
    void WriteInfoAdd(const QByteArray& bytes) const
    {
        // The bytes may still be buffered after write(); leaving the method destroys the QFile,
        // which flushes and closes it before a box reads it. A check that fails here leaves only
        // this helper: the failure is recorded but the calling test runs on.
        QFile file(dir.filePath(u"info.add"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
};

QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels. Magenta marks what the widget leaves unpainted and has
    // a grey value of 127, above the limit of 100 in DarkPixels, so unpainted ground is not
    // counted as text.
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// Pixels in rect that are much darker than the button face: painted text.
int DarkPixels(const QImage& image, const QRect& rect)
{
    // QRect's bottom() and right() are the last row and column inside it, hence the <= in both
    // loops: QRect(8, 96, 30, 13) covers columns 8 to 37 and rows 96 to 108.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

// Shows the box modally with notes; reads the list and presses OK once it is up.
QStringList ShowAndRead(TAboutBox* box, const QStringList& notes)
{
    QStringList lines;
    // Must be queued before ShowInfo, which returns only once the box is closed. Capturing lines
    // by reference is sound for the same reason: the local is still alive when the timer fires.
    QTimer::singleShot(0, box, [&] {
        // split() keeps empty entries, so blank lines in the list take part in the comparison.
        lines = box->InfoMemo->toPlainText().split(u'\n');
        box->OkButton->click();
    });
    box->ShowInfo(notes);
    return lines;
}

// Notes as a program may give them: a blank line kept in its place, indentation kept, and
// text that looks like markup or a mnemonic shown as it is written.
const QStringList SampleNotes = {u"Note:"_s, QString(), u"  Salle 12 & 14"_s,
                                 u"<b>Poste</b> du professeur"_s, u"Vérifié à 8 h"_s};

} // namespace

// Qt Test runs the private slots in the order they are declared here, with init() before and
// cleanup() after each data row. A slot whose name ends in _data supplies the rows of the test it
// is named after.
class TestAboutBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void textsShowWhole();
    void notesFollowTheDescription();

    void boxGeometry_data();
    void boxGeometry();
    void widthFromTexts_data();
    void widthFromTexts();
    void addressLabels();

    void infoLines_data();
    void infoLines();
    void systemLines_data();
    void systemLines();
    void decodeInfoAdd_data();
    void decodeInfoAdd();
    void largeInfoAdd_data();
    void largeInfoAdd();
    void infoAddThatIsNotAFile_data();
    void infoAddThatIsNotAFile();

    void mailAddress_data();
    void mailAddress();
    void mailHandlerFailureWarns();

    void cursors();
    void malformedCursorPattern_data();
    void malformedCursorPattern();
    void pictureAndRelease();
    void escapeCloses();
    void listHandsFocusToOk();
    void showAbout();
    void showAboutWithoutVersionData();
};

void TestAboutBox::init()
{
    QDesktopServices::unsetUrlHandler(u"mailto"_s);
}

void TestAboutBox::cleanup()
{
    QDesktopServices::unsetUrlHandler(u"mailto"_s);
    // A test that shows a busy cursor must have taken it down again, on the error path as well.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // A box released with deleteLater() lives on until its deferred delete event is handled, so
    // these events are delivered before the search for leftovers. Boxes on a test's stack are
    // already gone by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(qobject_cast<TAboutBox*>(w) == nullptr, "an about box was left behind");
}

void TestAboutBox::boxGeometry_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("memoTop");
    QTest::addColumn<QPoint>("okPos");

    QTest::newRow("as shipped") << true << QSize(250, 208) << 118 << QPoint(174, 182);
    // Without the mail line everything below it moves up by its 16 pixels: height 208 to 192, list
    // 118 to 102, button 182 to 166. In both rows the list is 60 high, the button starts 4 below
    // it (118 + 60 + 4 = 182) and ends one pixel above the bottom (182 + 25 + 1 = 208).
    QTest::newRow("without a mail address") << false << QSize(250, 192) << 102 << QPoint(174, 166);
}

void TestAboutBox::boxGeometry()
{
    QFETCH(bool, mail);
    QFETCH(QSize, client);
    QFETCH(int, memoTop);
    QFETCH(QPoint, okPos);

    TAboutFixture data(mail);
    TProgramFolder folder;
    // Each opening starts again from the base size: three boxes in a row measure the same.
    for (int opening = 0; opening < 3; ++opening) {
        TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());
        QCOMPARE(box.size(), client);
        QCOMPARE(QSize(box.BoxWidth(), box.BoxHeight()), client);
        QCOMPARE(box.minimumSize(), client); // a dialog frame: not resizable
        QCOMPARE(box.maximumSize(), client);
        QCOMPARE(box.InfoMemo->geometry(), QRect(0, memoTop, client.width(), 60));
        QCOMPARE(box.OkButton->geometry(), QRect(okPos, QSize(75, 25)));
        QCOMPARE(box.OkButton->text(), u"&Ok"_s);
        QCOMPARE(box.windowTitle(), u"A propos..."_s);
        QCOMPARE(box.MailLabel != nullptr, mail);

        // "eMail:" is painted left of the address only when there is one.
        const QImage image = Render(box);
        // The count is turned into a yes or no and compared with mail, so one line checks both
        // that the caption is painted and that it is absent.
        QCOMPARE(DarkPixels(image, QRect(8, 96, 30, 13)) > 10, mail);
        QCOMPARE(DarkPixels(image, QRect(8, 112, 30, 13)), 0);
        // Title, version and credit lines are always there.
        QVERIFY(DarkPixels(image, QRect(80, 8, 90, 28)) > 50);
        QVERIFY(DarkPixels(image, QRect(80, 40, 90, 24)) > 50);
        QVERIFY(DarkPixels(image, QRect(8, 80, 90, 13)) > 20);
    }
}

void TestAboutBox::widthFromTexts_data()
{
    QTest::addColumn<int>("titleWidth");
    QTest::addColumn<int>("creditWidth");
    QTest::addColumn<int>("boxWidth");

    // The rows agree with the largest of 250, title + 90 and credit + 18. Here 60 + 90 = 150 and
    // 100 + 18 = 118 both stay under 250; the next rows give 300 + 18 = 318 and 200 + 90 = 290,
    // and the last meets the limit exactly with 160 + 90 = 250.
    QTest::newRow("short texts keep the least width") << 60 << 100 << 250;
    QTest::newRow("credit line of 300 pixels") << 60 << 300 << 318;
    QTest::newRow("long title") << 200 << 100 << 290;
    QTest::newRow("exactly the least width") << 160 << 0 << 250;
}

void TestAboutBox::widthFromTexts()
{
    QFETCH(int, titleWidth);
    QFETCH(int, creditWidth);
    QFETCH(int, boxWidth);

    const TAboutLayout layout = AboutLayout(titleWidth, creditWidth, true);
    QCOMPARE(layout.BoxWidth, boxWidth);
    QCOMPARE(layout.InfoMemo.width(), boxWidth);
    // The button is 75 wide, so a left edge at width - 76 keeps one pixel free on its right
    // whatever the width: 318 gives 242.
    QCOMPARE(layout.OkButton.left(), boxWidth - 76);
}

void TestAboutBox::addressLabels()
{
    TAboutFixture data(true);
    TProgramFolder folder;
    TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());

    QCOMPARE(box.MailLabel->text(), data.info->GetInfo(11));
    QCOMPARE(box.MailLabel->pos(), QPoint(40, 96));
    QCOMPARE(box.MailLabel->toolTip(), u"Contacter l'auteur"_s);
    QCOMPARE(box.MailLabel->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    box.show(); // once polished by the style, the address still reads in blue
    const QImage image = Render(box);
    int blue = 0;
    const QRect mailRect = box.MailLabel->geometry();
    for (int y = mailRect.top(); y <= mailRect.bottom(); ++y)
        for (int x = mailRect.left(); x <= mailRect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed glyph edges blend with the background and fall outside these limits; only
            // nearly pure blue counts, which is why 20 such pixels are enough.
            if (c.blue() > 200 && c.red() < 100 && c.green() < 100)
                ++blue;
        }
    QVERIFY2(blue > 20, qPrintable(QString::number(blue)));
    // Compares the pixels of the two cursors, so bitmaps made separately still match when they
    // show the same picture.
    QCOMPARE(box.MailLabel->cursor().bitmap().toImage(), ScreenCursor(crMail).bitmap().toImage());
}

void TestAboutBox::infoLines_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QByteArray>("infoAdd");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("middle");

    // Each block that is present ends with one blank line, which sets it apart from the next; an
    // absent block adds neither heading nor blank line.
    const QStringList additional = {u"Informations additionnelles:"_s, u"Salle 12"_s,
                                    u"Poste du professeur"_s, QString()};
    const QStringList notes = SampleNotes + QStringList{QString()};

    QTest::newRow("no file, no notes") << false << QByteArray() << QStringList() << QStringList();
    QTest::newRow("notes only") << false << QByteArray() << SampleNotes << notes;
    QTest::newRow("two lines and notes")
        << true << QByteArray("Salle 12\r\nPoste du professeur\r\n") << SampleNotes
        << additional + notes;
    QTest::newRow("two lines, no notes")
        << true << QByteArray("Salle 12\nPoste du professeur") << QStringList() << additional;
    QTest::newRow("empty file adds nothing") << true << QByteArray() << SampleNotes << notes;
    // A file holding a single line break has one line, an empty one. The three entries are the
    // heading, that empty line and the blank line closing the block.
    QTest::newRow("one blank line is a line")
        << true << QByteArray("\n") << QStringList()
        << QStringList{u"Informations additionnelles:"_s, QString(), QString()};
}

void TestAboutBox::infoLines()
{
    QFETCH(bool, withFile);
    QFETCH(QByteArray, infoAdd);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, middle);

    TAboutFixture data(true);
    TProgramFolder folder;
    if (withFile)
        folder.WriteInfoAdd(infoAdd);

    TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());
    const QStringList lines = ShowAndRead(&box, notes);

    // Fixes the order of the list: description, lines of info.add, notes, host system. Nothing
    // follows the version line, not even a blank one.
    const QStringList expected = QStringList{u"Description:"_s, data.info->GetInfo(9), QString()} +
                                 middle +
                                 QStringList{u"Système hôte:"_s, u"OS: Windows NT."_s,
                                             u"Version: 5.00 construction: 2195."_s};
    QCOMPARE(lines, expected);
    QVERIFY(!box.isVisible()); // OK closed it
}

void TestAboutBox::systemLines_data()
{
    QTest::addColumn<quint32>("platform");
    QTest::addColumn<quint32>("minor");
    QTest::addColumn<QString>("servicePack");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("no service pack")
        << 2u << 0u << QString()
        << QStringList{u"OS: Windows NT."_s, u"Version: 5.00 construction: 2195."_s};
    QTest::newRow("service pack") << 2u << 1u << u"Service Pack 3"_s
                                  << QStringList{u"OS: Windows NT (Service Pack 3)."_s,
                                                 u"Version: 5.01 construction: 2195."_s};
    // Platform 2 reads "Windows NT" and 3 reads "Indéterminé", with the service pack text in
    // brackets when there is one. The minor version is padded to two digits: 0, 1 and 15 give
    // 5.00, 5.01 and 5.15.
    QTest::newRow("other system") << 3u << 15u << u"Debian GNU/Linux 12 (bookworm)"_s
                                  << QStringList{
                                         u"OS: Indéterminé (Debian GNU/Linux 12 (bookworm))."_s,
                                         u"Version: 5.15 construction: 2195."_s};
}

void TestAboutBox::systemLines()
{
    QFETCH(quint32, platform);
    QFETCH(quint32, minor);
    QFETCH(QString, servicePack);
    QFETCH(QStringList, lines);

    TOSVersion os = TAboutFixture::WindowsNT(servicePack);
    os.PlatformId = platform;
    os.MinorVersion = minor;
    const TAboutFixture data(true, os);
    QCOMPARE(SystemLines(data.info->InfoOS()), lines);
    // With no added lines and no notes, four entries come before the system lines: the description
    // heading, its text, a blank line and the "Système hôte:" heading.
    QCOMPARE(AboutInfoLines(*data.info, {}, {}).mid(4), lines);
}

void TestAboutBox::decodeInfoAdd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("UTF-8") << QByteArray("\xC3\x89l\xC3\xA8ve\n\xE2\x82\xAC 5")
                           << QStringList{u"Élève"_s, u"€ 5"_s};
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                              "Salle")
                                                << QStringList{u"Salle"_s};
    // The byte C9 followed by a plain "l" is not valid UTF-8, so the whole text has to be read as
    // Windows-1252, where 80 is the euro sign and 93 and 94 are the curly quotes.
    QTest::newRow("Windows-1252") << QByteArray("\xC9l\xE8ve\r\n\x80 5 \x93ok\x94")
                                  << QStringList{u"Élève"_s, u"€ 5 “ok”"_s};
    // A CR, an LF and a CR LF pair each count as one break, and the break that ends the text opens
    // no further line. The two pairs after "d" therefore give one empty line, not two.
    QTest::newRow("line breaks of every kind")
        << QByteArray("a\rb\nc\r\nd\r\n\r\n")
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, QString()};
    // No bytes give no lines at all, rather than one empty line; this is what lets an empty
    // info.add add nothing to the box.
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void TestAboutBox::decodeInfoAdd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(DecodeInfoAdd(bytes), lines);
}

void TestAboutBox::largeInfoAdd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lastLine");

    QByteArray manyLines;
    // The accent in each line also shows which encoding was chosen: a text cut inside a character
    // and then taken for Windows-1252 would read "Ã©".
    for (int i = 0; manyLines.size() < 4 * InfoAddMaxBytes; ++i)
        manyLines += "Ligne num\xC3\xA9ro " + QByteArray::number(i) + '\n';
    QTest::newRow("many lines") << manyLines << QString();

    // One line of "é", cut inside a character at the limit unless the reader takes care.
    QByteArray oneLine = "x";
    // After the one-byte "x", every two-byte "é" starts at an odd offset, so a cut at an even
    // number of bytes falls inside a character.
    while (oneLine.size() < 2 * InfoAddMaxBytes)
        oneLine += "\xC3\xA9";
    QTest::newRow("one long UTF-8 line") << oneLine << u"é"_s;
}

void TestAboutBox::largeInfoAdd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lastLine);

    TProgramFolder folder;
    folder.WriteInfoAdd(bytes);
    const QStringList lines = ReadInfoAdd(folder.dir.path());
    QVERIFY(!lines.isEmpty());
    QVERIFY(lines.join(u'\n').toUtf8().size() <= InfoAddMaxBytes);
    if (lastLine.isEmpty()) {
        // Whole lines only, read as UTF-8, in order from the first.
        QCOMPARE(lines.first(), u"Ligne numéro 0"_s);
        // The last line's number must match the count of lines, so none was skipped and the last
        // was not cut short, which would have lost digits or text.
        QCOMPARE(lines.last(), u"Ligne numéro %1"_s.arg(lines.size() - 1));
    } else {
        QCOMPARE(lines.size(), 1);
        // Guards against dropping far more than the broken character. With a limit of 1000 bytes,
        // "x" and 499 "é" take 999 bytes and make 500 characters, above the bound of 498.
        QVERIFY(lines.first().size() > InfoAddMaxBytes / 2 - 2);
        QVERIFY(lines.first().endsWith(lastLine));
    }
}

void TestAboutBox::infoAddThatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << u"pipe"_s;
    QTest::newRow("link to a named pipe") << u"link"_s;
    QTest::newRow("folder") << u"folder"_s;
}

void TestAboutBox::infoAddThatIsNotAFile()
{
    QFETCH(QString, kind);
    TProgramFolder folder;
    const QString infoAdd = folder.dir.filePath(u"info.add"_s);
    // For "link" the pipe has a name of its own and info.add points to it; for "pipe" it is
    // info.add itself.
    const QString pipe = kind == u"link"_s ? folder.dir.filePath(u"tube"_s) : infoAdd;
    if (kind == u"folder"_s) {
        QVERIFY(QDir().mkpath(infoAdd));
    } else {
        // Opening a named pipe for reading normally blocks until someone opens it for writing, and
        // here nobody does.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        if (kind == u"link"_s)
            QVERIFY(QFile::link(pipe, infoAdd));
    }
    // Read aside, so that a read waiting on the pipe fails the test instead of freezing it.
    std::promise<QStringList> read;
    std::future<QStringList> lines = read.get_future();
    // No check that can return early may stand between here and join(): destroying a thread that
    // is still joinable ends the whole program. The thread also uses locals of this test by
    // reference.
    std::thread reader([&] { read.set_value(ReadInfoAdd(folder.dir.path())); });
    const bool done = lines.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!done) {
        // A writer that opens and closes the pipe ends the waiting read.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    }
    // Comes before the verdict on purpose. If the reader was stuck, the writer above has released
    // it, so this wait can end and the failure is reported normally.
    reader.join();
    QVERIFY2(done, "the about box waited on info.add");
    QCOMPARE(lines.get(), QStringList());
}

void TestAboutBox::mailAddress_data()
{
    QTest::addColumn<bool>("beta");
    QTest::addColumn<QString>("subject");

    QTest::newRow("as shipped") << false << u"(Vardule Version 4.2)"_s;
    QTest::newRow("pre-release") << true << u"(Vardule Version 4.2ß)"_s;
}

// Every label and button text whole in the fonts the package installs, with the mail address
// and the web site shown.
// The maker's address, after the description, under its own heading and a blank line.
void TestAboutBox::notesFollowTheDescription()
{
    const QStringList notes = AboutNotes();
    QCOMPARE(notes.size(), 6);
    QCOMPARE(notes.mid(0, 3), (QStringList{u"Note:"_s, QString(), u"Mon adresse:"_s}));
    QCOMPARE(notes.at(3), u"Norvane"_s);
}

void TestAboutBox::textsShowWhole()
{
    TAboutFixture data(true);
    TProgramFolder folder;
    TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());
    box.show();
    const QStringList clipped = ClippedTexts(box);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
}

void TestAboutBox::mailAddress()
{
    QFETCH(bool, beta);
    QFETCH(QString, subject);

    TAboutFixture data(true);
    // Set after the fixture has built its info, so the second row passes only if the owner's flag
    // is asked for later than that.
    data.beta = beta;
    TProgramFolder folder;
    TMailCatcher catcher;
    QDesktopServices::setUrlHandler(u"mailto"_s, &catcher, "open");
    // Declared after catcher, so it runs first on the way out, even after a failed check: the
    // handler is withdrawn before the object it points to is destroyed.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"mailto"_s); });

    TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());
    QTest::mouseClick(box.MailLabel, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(catcher.urls.size(), 1);
    const QUrl url = catcher.urls.first();

    const QString body = u"Information concernant le programme (Ne pas effacer): "
                         "[ExeName:Vardule.exe]/[FileVersion:4.2.0.1]/[ProductVersion:4.2.0.0]"_s;
    // Read back, the address is exactly the program's own text...
    QCOMPARE(QUrl::fromPercentEncoding(url.toEncoded()),
             u"mailto:"_s + data.info->GetInfo(11) + u"?Subject="_s + subject + u"&Body="_s + body);
    QCOMPARE(url.scheme(), u"mailto"_s);
    QCOMPARE(url.path(), data.info->GetInfo(11));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(u"Subject"_s, QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue(u"Body"_s, QUrl::FullyDecoded), body);
    // ...and on its way, everything but the plain characters is percent-encoded.
    const QByteArray query8 = url.toEncoded(QUrl::RemoveScheme | QUrl::RemovePath);
    // The scheme and path are removed first, because the colon of "mailto:" would otherwise be
    // found here.
    for (const char c : {' ', '(', ')', '[', ']', ':', '/'})
        QVERIFY2(!query8.contains(c), query8.constData());
    QVERIFY(query8.contains("%28Vardule%20Version%204.2"));
}

void TestAboutBox::mailHandlerFailureWarns()
{
    // The offscreen platform opens nothing: the desktop answers false.
    TAboutFixture data(true);
    TProgramFolder folder;
    TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());
    box.show();

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Fires inside the event loop of the warning that SendMail opens. Without accept(), SendMail
    // would not return.
    QTimer::singleShot(0, &box, [&] {
        auto* warning = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(warning != nullptr);
        title = warning->windowTitle();
        text = warning->text();
        icon = warning->icon();
        warning->accept();
    });
    // Also an expectation: Qt Test fails the test if no warning matching "openUrl" is printed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"openUrl"_s));
    box.SendMail();

    QCOMPARE(title, u"Avertissement"_s);
    QCOMPARE(text, u"Erreur lors de l'essai d 'envoie du Mail"_s);
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(box.isVisible()); // the box stays open
}

void TestAboutBox::cursors()
{
    TAboutFixture data(true);
    TProgramFolder folder;
    {
        // Built and destroyed in a scope of its own, so the checks below show that the mail cursor
        // remains available once the box is gone.
        TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());
    }

    {
        const QCursor cursor = ScreenCursor(crMail);
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), QPoint(0, 0));
        const QImage bits = cursor.bitmap().toImage();
        const QImage mask = cursor.mask().toImage();
        QCOMPARE(bits.size(), QSize(32, 32));
        QCOMPARE(mask.size(), QSize(32, 32));
        // Two colours over a transparent ground: black and white pixels both drawn.
        int black = 0, white = 0, clear = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Mask 0 is transparent; under mask 1, bitmap 1 is black and 0 is white. The three
                // counts together make 32 x 32 = 1024.
                if (mask.pixelIndex(x, y) == 0)
                    ++clear;
                else if (bits.pixelIndex(x, y) == 1)
                    ++black;
                else
                    ++white;
            }
        QVERIFY(black > 40);
        QVERIFY(white > 40);
        QVERIFY(clear > 300);
    }
    // The mail cursor points from its top-left corner: the arrow's tip.
    QCOMPARE(ScreenCursor(crMail).mask().toImage().pixelIndex(0, 0), 1);
}

void TestAboutBox::malformedCursorPattern_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QPoint>("hotSpot");

    QTest::newRow("empty") << QByteArray("\n") << QPoint(0, 0);
    QTest::newRow("ragged rows") << QByteArray("#+.\n#+\n") << QPoint(0, 0);
    QTest::newRow("unknown character") << QByteArray("#x.\n") << QPoint(0, 0);
    // The pattern itself is well formed and three columns wide, so columns 0 to 2 are valid and 3
    // is the first one outside.
    QTest::newRow("hot spot outside") << QByteArray("#+.\n") << QPoint(3, 0);
}

void TestAboutBox::malformedCursorPattern()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QPoint, hotSpot);
    QVERIFY_THROWS_EXCEPTION(EVarduleError, CursorFromPattern(pattern, hotSpot));
}

void TestAboutBox::pictureAndRelease()
{
    QPixmap red(32, 32);
    red.fill(QColor(255, 0, 0));
    const QIcon previous = QGuiApplication::windowIcon();
    // Has to be set before the box is built, since the box's picture comes from this icon. The
    // icon belongs to the whole application, hence the guard that puts the old one back.
    QGuiApplication::setWindowIcon(QIcon(red));
    const auto restore = qScopeGuard([&] { QGuiApplication::setWindowIcon(previous); });

    TAboutFixture data(true);
    TProgramFolder folder;
    TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());
    QVERIFY(box.Picture() != nullptr);
    QCOMPARE(box.Picture()->size(), QSize(64, 64)); // the icon at double size

    QImage image = Render(box);
    const QRgb pure = qRgb(255, 0, 0);
    // A 64-pixel picture placed at 8 covers 8 to 71 in both directions: both corners inside must
    // be red, and the pixels diagonally next to them must not be.
    QCOMPARE(image.pixel(8, 8), pure);
    QCOMPARE(image.pixel(71, 71), pure);
    QVERIFY(image.pixel(72, 72) != pure);
    QVERIFY(image.pixel(7, 7) != pure);

    box.ReleasePicture();
    QCOMPARE(box.Picture(), nullptr);
    // Painting afterwards needs neither: the texts stay, the picture is gone.
    image = Render(box);
    QVERIFY(image.pixel(8, 8) != pure);
    QVERIFY(DarkPixels(image, QRect(80, 8, 90, 28)) > 50);
}

void TestAboutBox::escapeCloses()
{
    TAboutFixture data(true);
    TProgramFolder folder;
    TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());
    bool shown = false;
    bool modal = false;
    // Only records and presses the key. A check failing in here would leave just the lambda,
    // Escape would not be sent and ShowInfo would keep waiting; the checks therefore follow it.
    QTimer::singleShot(0, &box, [&] {
        shown = box.isVisible();
        modal = QApplication::activeModalWidget() == &box;
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    box.ShowInfo({});
    QVERIFY(shown);
    QVERIFY(modal);
    QVERIFY(!box.isVisible());
    // The box is still the caller's to release: its picture goes with ReleasePicture.
    QVERIFY(box.Picture() != nullptr);
    box.ReleasePicture();
    QCOMPARE(box.Picture(), nullptr);
}

void TestAboutBox::listHandsFocusToOk()
{
    TAboutFixture data(true);
    TProgramFolder folder;
    TAboutBox box(nullptr, data.info.get(), folder.ProgramPath());
    box.show();
    box.activateWindow();
    // QApplication reports a focus widget only while one of its windows is active, so the focus
    // checks must wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QCOMPARE(QApplication::focusWidget(), box.OkButton); // the list is first, yet OK has it
    box.InfoMemo->setFocus(Qt::MouseFocusReason);
    // No events are processed in between, so the list must pass the focus on at once, during
    // setFocus itself.
    QCOMPARE(QApplication::focusWidget(), box.OkButton);
}

void TestAboutBox::showAbout()
{
    TAboutFixture data(true);
    data.info->Notes() = SampleNotes;
    QStringList lines;
    // ShowAbout creates its own box, so none exists yet to serve as the timer's context; the
    // lambda finds it as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        QVERIFY(box->Picture() != nullptr);
        lines = box->InfoMemo->toPlainText().split(u'\n');
        box->OkButton->click();
    });
    ShowAbout(*data.info);
    QVERIFY(lines.size() > SampleNotes.size());
    // The notes start at index 3, after the description heading, its text and a blank line. This
    // holds as long as ShowAbout finds no info.add, whose lines would come before them.
    QCOMPARE(lines.mid(3, SampleNotes.size()), SampleNotes);
    // The box is gone once ShowAbout returns: cleanup() checks for leftovers.
}

void TestAboutBox::showAboutWithoutVersionData()
{
    // No version data: the box cannot be built; the error reaches the caller, nothing stays
    // open and the busy cursor is gone.
    const TInfoVersion info(nullptr, nullptr, TAboutFixture::WindowsNT());
    // Checks only that the error gets through; cleanup() then verifies that no cursor and no box
    // remain.
    QVERIFY_THROWS_EXCEPTION(EVarduleError, ShowAbout(info));
}

QTEST_MAIN(TestAboutBox)
#include "tst_uAboutBox.moc"

#include "uVarduleApp.h"
#include "uVarduleError.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Throws from its event handler, as a window handler may.
class Thrower : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw EVarduleError(u"TBoxNumber.SetCurrentNumber: exemple"_s);
        if (e->type() == QEvent::Type(QEvent::User + 1))
            throw std::runtime_error("autre erreur");
        return QObject::event(e);
    }
};

// Closes the next error box and keeps what it showed.
struct BoxSeen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

void CloseNextBox(BoxSeen& seen)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [&seen, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
        poll->deleteLater();
    });
    poll->start(10);
}

} // namespace

class TestVarduleApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorsInHandlersAreShownAndTheProgramGoesOn_data();
    void errorsInHandlersAreShownAndTheProgramGoesOn();
    void errorsInSlotsAreShownAndTheEmissionGoesOn();
    void qtTextsAreFrench_data();
    void qtTextsAreFrench();
};

void TestVarduleApp::errorsInHandlersAreShownAndTheProgramGoesOn_data()
{
    QTest::addColumn<int>("eventType");
    QTest::addColumn<QString>("text");
    QTest::newRow("project error")
        << int(QEvent::User) << u"TBoxNumber.SetCurrentNumber: exemple"_s;
    QTest::newRow("other error") << int(QEvent::User + 1) << u"autre erreur"_s;
}

void TestVarduleApp::errorsInHandlersAreShownAndTheProgramGoesOn()
{
    QFETCH(int, eventType);
    Thrower thrower;
    BoxSeen seen;
    CloseNextBox(seen);
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::Type(eventType)));
    QTRY_VERIFY(!seen.text.isEmpty());
    QTEST(seen.text, "text");
    QCOMPARE(seen.title, u"tst_uvarduleapp"_s);
    QCOMPARE(seen.icon, QMessageBox::Critical);

    // The loop goes on: the next event is delivered as usual.
    bool delivered = false;
    QTimer::singleShot(0, [&delivered] { delivered = true; });
    QTRY_VERIFY(delivered);
}

void TestVarduleApp::errorsInSlotsAreShownAndTheEmissionGoesOn()
{
    // Emitted by the program itself, outside any event: nothing but the slot's own boundary
    // stands between the error and Qt's signal emission.
    QTimer source;
    QStringList ran;
    connect(&source, &QTimer::objectNameChanged, &source, Guarded([&ran] {
        ran << u"first"_s;
        throw EVarduleError(u"TConfigAbstract.SaveConfig: exemple"_s);
    }));
    connect(&source, &QTimer::objectNameChanged, &source, [&ran] { ran << u"second"_s; });
    BoxSeen seen;
    CloseNextBox(seen);
    source.setObjectName(u"changed"_s);
    QCOMPARE(seen.text, u"TConfigAbstract.SaveConfig: exemple"_s);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(ran, (QStringList{u"first"_s, u"second"_s}));
}

void TestVarduleApp::qtTextsAreFrench_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("french");
    QTest::newRow("file picker's folder") << u"Look in:"_s << u"Voir dans :"_s;
    QTest::newRow("file picker's name") << u"File &name:"_s << u"&Nom de fichier :"_s;
    QTest::newRow("file picker's Cancel") << u"Cancel"_s << u"Annuler"_s;
    QTest::newRow("edit menu's Cut") << u"Cu&t"_s << u"Co&uper"_s;
    QTest::newRow("edit menu's Select All") << u"Select All"_s << u"Tout sélectionner"_s;
}

void TestVarduleApp::qtTextsAreFrench()
{
    QFETCH(QString, english);
    QFETCH(QString, french);
    // The texts as the widgets show them: the file picker Qt draws itself, a field's edit menu.
    QFileDialog picker(nullptr, u"Sélectionnez le fichier"_s);
    picker.setOption(QFileDialog::DontUseNativeDialog);
    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // Read as a person reads them: Qt 6.8's catalogue puts a no-break space before a colon, as
    // French typography wants, where 6.4's has a plain one.
    const auto seen = [](QString text) {
        return text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
    };
    QStringList shown;
    for (const QLabel* label : picker.findChildren<QLabel*>())
        shown << seen(label->text());
    for (const QAbstractButton* button : picker.findChildren<QAbstractButton*>())
        shown << seen(button->text());
    for (const QAction* action : menu->actions())
        shown << seen(action->text().section(u'\t', 0, 0));
    QVERIFY2(shown.contains(french), qPrintable(shown.join(u" | "_s)));
    QVERIFY(!shown.contains(english));
}

int main(int argc, char** argv)
{
    // A desktop in English: Qt's own texts are French all the same.
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LANGUAGE", "en_US");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    TVarduleApp app(argc, argv);
    TestVarduleApp test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uVarduleApp.moc"

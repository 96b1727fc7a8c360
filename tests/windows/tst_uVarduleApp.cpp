#include "uVarduleApp.h"
#include "uVarduleError.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>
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

int main(int argc, char** argv)
{
    TVarduleApp app(argc, argv);
    TestVarduleApp test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uVarduleApp.moc"

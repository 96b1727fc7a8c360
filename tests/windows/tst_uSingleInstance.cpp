// One Vardule per session: a later start hands the running one what the desktop gave it to end
// its launch feedback (the X11 startup id, the Wayland activation token); only tokens of the form
// desktops make get through.
#include "uDesktopX11.h"
#include "uSingleInstance.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TLaunchTokens)

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void launchTokens_data();
    void launchTokens();
    void validTokens();

private:
    QTemporaryDir FRuntime;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(FRuntime.isValid());
    QFile::setPermissions(FRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", FRuntime.path().toLocal8Bit());
}

void TestSingleInstance::launchTokens_data()
{
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("heardId");
    QTest::addColumn<QByteArray>("heardToken");
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("an X11 start") << QByteArray("gnome-shell-1234-host-Vardule-1_TIME5678")
                                  << QByteArray()
                                  << QByteArray("gnome-shell-1234-host-Vardule-1_TIME5678")
                                  << QByteArray();
    QTest::newRow("both") << QByteArray("abc_TIME1") << QByteArray("6a0d-token")
                          << QByteArray("abc_TIME1") << QByteArray("6a0d-token");
    QTest::newRow("a quote and a space are left out")
        << QByteArray("a\"b") << QByteArray("x y") << QByteArray() << QByteArray();
}

void TestSingleInstance::launchTokens()
{
    QFETCH(QByteArray, startupId);
    QFETCH(QByteArray, token);
    const QString name = u"Vardule-test-"_s + QString::fromLatin1(QTest::currentDataTag());
    TSingleInstance running(name);
    QVERIFY(running.Claim());
    QList<TLaunchTokens> heard;
    connect(&running, &TSingleInstance::ActivationRequested, this,
            [&heard](const TLaunchTokens& launch) { heard << launch; });
    TSingleInstance later(name);
    QVERIFY(!later.Claim({startupId, token}));
    QTRY_COMPARE(heard.size(), 1);
    QTEST(heard.constFirst().StartupId, "heardId");
    QTEST(heard.constFirst().ActivationToken, "heardToken");
}

void TestSingleInstance::validTokens()
{
    QVERIFY(ValidLaunchToken("xfce4-panel-42-host-Vardule_TIME100"));
    QVERIFY(!ValidLaunchToken({}));
    QVERIFY(!ValidLaunchToken("with space"));
    QVERIFY(!ValidLaunchToken("back\\slash"));
    QVERIFY(!ValidLaunchToken("line\nbreak"));
    QVERIFY(!ValidLaunchToken(QByteArray(201, 'a')));
    QVERIFY(ValidLaunchToken(QByteArray(200, 'a')));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_uSingleInstance.moc"

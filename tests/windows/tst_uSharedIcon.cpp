// The pictures of the windows opened again and again (the run bar, the options window) are the
// same pictures at every opening: pictures of their own would stay in Qt's pixmap cache after the
// window is gone, some 20 KB an opening (bench_windows measures it).
#include "UMain.h"
#include "WindowsFixture.h"
#include "uNavigChrono.h"
#include "uOptionsScreen.h"
#include "uSharedIcon.h"

#include <QAbstractButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// What a button draws, in each of its looks: the cache keys of its pictures.
QList<qint64> DrawnPictures(const QAbstractButton& button)
{
    QList<qint64> keys;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
        keys << button.icon().pixmap(button.iconSize(), mode).cacheKey();
    return keys;
}

} // namespace

class TestSharedIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameFilesSamePictures();
    void windowsOpenedAgainDrawTheSamePictures_data();
    void windowsOpenedAgainDrawTheSamePictures();
};

void TestSharedIcon::sameFilesSamePictures()
{
    const QIcon first = SharedIcon(u":/windows/run.png"_s, u":/windows/run_disabled.png"_s);
    const QIcon second = SharedIcon(u":/windows/run.png"_s, u":/windows/run_disabled.png"_s);
    QVERIFY(!first.isNull());
    const QSize size = first.availableSizes().value(0);
    QVERIFY(size.isValid());
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
        QCOMPARE(first.pixmap(size, mode).cacheKey(), second.pixmap(size, mode).cacheKey());
    // The disabled look is the file's, not one made up from the normal picture.
    QCOMPARE(first.pixmap(size, QIcon::Disabled).toImage(),
             QImage(u":/windows/run_disabled.png"_s)
                 .convertToFormat(first.pixmap(size, QIcon::Disabled).toImage().format()));
}

void TestSharedIcon::windowsOpenedAgainDrawTheSamePictures_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("run bar") << u"bar"_s
                             << QStringList{u"BtnRun"_s, u"BtnPause"_s, u"BtnBeep"_s, u"BtnQuit"_s};
    QTest::newRow("options") << u"options"_s << QStringList{u"BitBtn1"_s};
}

void TestSharedIcon::windowsOpenedAgainDrawTheSamePictures()
{
    QFETCH(QString, window);
    QFETCH(QStringList, buttons);
    TConfigFixture config;
    TMain main(*Config);
    main.show();
    const std::function<std::unique_ptr<QWidget>()> open = [&]() -> std::unique_ptr<QWidget> {
        if (window == u"bar"_s)
            return std::make_unique<TNavigChrono>(RunBarSettingsOf(*Config), &main);
        return std::make_unique<TOptionsScreen>(*Config, &main);
    };
    QList<QList<qint64>> first;
    {
        const std::unique_ptr<QWidget> opened = open();
        for (const QString& name : buttons)
            first << DrawnPictures(*Control<QAbstractButton>(*opened, name));
    }
    const std::unique_ptr<QWidget> again = open();
    for (qsizetype k = 0; k < buttons.size(); ++k) {
        const auto* button = Control<QAbstractButton>(*again, buttons.at(k));
        QVERIFY2(!button->icon().isNull(), qPrintable(buttons.at(k)));
        QCOMPARE(DrawnPictures(*button), first.at(k));
    }
}

QTEST_MAIN(TestSharedIcon)
#include "tst_uSharedIcon.moc"

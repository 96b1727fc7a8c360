/*
 * Checks the texts TInfoVersion gives for a numeric index and the wording TInfoOS gives a system
 * version. The tests hand TInfoVersion a fake owner with the shipped resource, one built by
 * ResourceWith, or none, then compare what GetInfo and VersionPart return. The class holds no
 * fields, so the tests pass no state to one another through it.
 */
#include "FakeVersionOwner.h"
#include "uInfoVersion.h"
#include "uVarduleError.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The translation must spell, in eight hex digits, the pair appended here: 0x040C and 0x04E4 make
// "040C04E4". Comments is entered without text, so that a blank entry is tested as well as a
// missing one.
TVersionResource ResourceWith(const QString& translation, const QString& fileVersion)
{
    TVersionResource r;
    r.Translations.append({0x040C, 0x04E4});
    r.Strings.insert(u"\\StringFileInfo\\"_s + translation + u"\\FileVersion"_s, fileVersion);
    r.Strings.insert(u"\\StringFileInfo\\"_s + translation + u"\\Comments"_s, QString());
    return r;
}

} // namespace

class TestInfoVersion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedData_data();
    void shippedData();
    void betaSuffix();
    void versionParts_data();
    void versionParts();
    void noTranslationReadsNothing();
    void noResourceIsAnError();
    void systemTexts_data();
    void systemTexts();
    void thisHostIsDescribed();
};

void TestInfoVersion::shippedData_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("company") << 0 << u"Norvane"_s;
    QTest::newRow("description") << 1 << u"Vardule"_s;
    QTest::newRow("file version") << 2 << u"4.2.0.1"_s;
    QTest::newRow("trademarks, other letter case") << 5 << u"Norvane"_s;
    QTest::newRow("original name, other letter case") << 6 << u"Vardule"_s;
    QTest::newRow("product version") << 8 << u"4.2.0.0"_s;
    QTest::newRow("build flags absent") << 10 << u"Info not registered"_s;
    QTest::newRow("mail on a reserved domain") << 11 << u"vardule@norvane.example"_s;
    QTest::newRow("url absent") << 12 << u"Info not registered"_s;
    QTest::newRow("major") << 13 << u"4"_s;
    QTest::newRow("minor") << 14 << u"2"_s;
    QTest::newRow("release") << 15 << u"0"_s;
    QTest::newRow("build") << 16 << u"1"_s;
    QTest::newRow("no beta") << 17 << QString();
    QTest::newRow("past the table") << 40 << QString();
    QTest::newRow("last index") << 255 << QString();
}

void TestInfoVersion::shippedData()
{
    QFETCH(int, index);
    const TFakeVersionOwner owner;
    const TInfoVersion info(&owner, &VarduleVersionResource());
    QTEST(info.GetInfo(quint8(index)), "text");
}

void TestInfoVersion::betaSuffix()
{
    TFakeVersionOwner owner;
    const TInfoVersion info(&owner, &VarduleVersionResource());
    // Raised after info is built: the test passes only if the flag is read at the lookup, not
    // copied at construction.
    owner.beta = true;
    QCOMPARE(info.GetInfo(17), u"ß"_s);
}

void TestInfoVersion::versionParts_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("four parts") << u"4.2.0.1"_s << QStringList{u"4"_s, u"2"_s, u"0"_s, u"1"_s};
    // Leading parts end at a dot and the text left over goes to part 4: "5" is part 1, "10" is
    // part 4, and those between stay empty.
    QTest::newRow("two parts") << u"5.10"_s << QStringList{u"5"_s, QString(), QString(), u"10"_s};
    // The fallback text has no dot, so it lands whole in part 4.
    QTest::newRow("absent") << QString()
                            << QStringList{QString(), QString(), QString(),
                                           u"Info not registered"_s};
}

void TestInfoVersion::versionParts()
{
    QFETCH(QString, fileVersion);
    QFETCH(QStringList, parts);
    const TFakeVersionOwner owner;
    const TVersionResource r = ResourceWith(u"040C04E4"_s, fileVersion);
    const TInfoVersion info(&owner, &r);
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(info.VersionPart(n), parts.at(n - 1));
    QCOMPARE(info.GetInfo(9), u"Info not registered"_s); // present but empty
}

void TestInfoVersion::noTranslationReadsNothing()
{
    const TFakeVersionOwner owner;
    TVersionResource r = ResourceWith(u"040C04E4"_s, u"4.2.0.1"_s);
    // The strings stay in place; without a translation to build their keys from, none of them may
    // be found.
    r.Translations.clear();
    const TInfoVersion info(&owner, &r);
    for (int i = 0; i < TInfoVersion::StringCount; ++i)
        QCOMPARE(info.GetInfo(quint8(i)), u"Info not registered"_s);
}

void TestInfoVersion::noResourceIsAnError()
{
    const TFakeVersionOwner owner;
    const TInfoVersion info(&owner, nullptr);
    try {
        info.GetInfo(8);
        QFAIL("a lookup without version data must fail");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(), u"Index de liste hors limites (8)"_s);
    }
    // The beta suffix comes from the owner, so this index must work even without a resource.
    QCOMPARE(info.GetInfo(17), QString());
}

void TestInfoVersion::systemTexts_data()
{
    QTest::addColumn<quint32>("minor");
    QTest::addColumn<QString>("minorText");
    QTest::addColumn<quint32>("platform");
    QTest::addColumn<QString>("platformName");
    // The minor number is padded to two digits but never cut: 0 gives "00", 100 stays "100".
    // Platforms 0 to 2 have names, and 3 checks the fallback.
    QTest::newRow("0 / 3.1") << 0u << u"00"_s << 0u << u"Windows 3.1"_s;
    QTest::newRow("1 / 95") << 1u << u"01"_s << 1u << u"Windows 95"_s;
    QTest::newRow("90 / NT") << 90u << u"90"_s << 2u << u"Windows NT"_s;
    QTest::newRow("100 / other") << 100u << u"100"_s << 3u << u"Indéterminé"_s;
}

void TestInfoVersion::systemTexts()
{
    QFETCH(quint32, minor);
    QFETCH(quint32, platform);
    const TInfoOS os(TOSVersion{6, minor, 17, platform, QString()});
    QCOMPARE(os.MajorText(), u"6"_s);
    QTEST(os.MinorText(), "minorText");
    QTEST(os.PlatformName(), "platformName");
}

void TestInfoVersion::thisHostIsDescribed()
{
    const TOSVersion v = TOSVersion::Current();
#ifdef Q_OS_WIN
    QCOMPARE(v.PlatformId, 2u);
#else
    const TInfoOS os(v);
    QCOMPARE(os.PlatformName(), u"Indéterminé"_s);
    // The dot makes the whole major number match: a major of 6 must not pass for a kernel 61.2.
    QVERIFY(QSysInfo::kernelVersion().startsWith(os.MajorText() + u'.'));
    QVERIFY(!v.ServicePack.isEmpty());
#endif
}

QTEST_APPLESS_MAIN(TestInfoVersion)
#include "tst_uInfoVersion.moc"

/*
 * Exercises TConfigAbstract through a small settings class, checking its members, the text of the
 * file behind it and the errors it raises. TSampleConfig loads in its constructor, so building one
 * already reads the file, or writes the defaults when there is none. Tests that need a file make
 * their own TempConfigHome first and hand its environment to the object. A second object,
 * QSettings or the raw text then shows what really reached the disk. Refusals are checked by their
 * exact message.
 */
#include "TempConfigHome.h"
#include "uConfigAbstract.h"
#include "uSettingsFile.h"
#include "uVarduleError.h"

#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QTest>
#include <array>

namespace {

// A small settings object with one field of each kind, as a program would declare it.
class TSampleConfig final : public TConfigAbstract
{
public:
    explicit TSampleConfig(const TProgramEnvironment& env, bool perVersionKey = true)
        : TConfigAbstract(perVersionKey, env)
    {
        // Called here and not from the base constructor: there the virtual call would not reach
        // DefineFields below, and the initialisers of Count and Flag would run after the load and
        // wipe it.
        DefineAndLoad();
    }

    QString Name;
    // Zero here and false below differ from the declared defaults 7 and true, so a load that
    // assigned nothing would show.
    qint32 Count = 0;
    bool Flag = false;

protected:
    void DefineFields() override
    {
        using enum TFieldKind;
        // The order here becomes the order of the lines in the file. The nameless entry also
        // points at Count, and its 99 must appear neither in the member nor in the file.
        const std::array fields{
            MakeFieldDescRec(u"Name"_s, fdString, &Name, u"défaut"_s),
            MakeFieldDescRec(QString(), fdInteger, &Count, 99), // skipped
            MakeFieldDescRec(u"Count"_s, fdInteger, &Count, 7),
            MakeFieldDescRec(u"Flag"_s, fdBoolean, &Flag, true),
        };
        AddFields(fields);
    }
};

// Builds a version resource with a single translation. An empty productVersion leaves the
// ProductVersion entry out altogether instead of storing an empty text.
TVersionResource VersionWith(const QString& fileVersion, const QString& productVersion)
{
    TVersionResource r;
    // The two numbers of the pair, written as eight hexadecimal digits, form the block name
    // 040C04E4 in the paths below; the two must agree for the strings to be found.
    r.Translations.append({0x040C, 0x04E4});
    r.Strings.insert(u"\\StringFileInfo\\040C04E4\\FileVersion"_s, fileVersion);
    if (!productVersion.isEmpty())
        r.Strings.insert(u"\\StringFileInfo\\040C04E4\\ProductVersion"_s, productVersion);
    return r;
}

} // namespace

class TestConfigAbstract : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLoadWritesDefaultsAndReadsThemBack();
    void fieldsFollowDefinitionOrderAndSkipEmptyNames();
    void savedValuesComeBack();
    void booleanStoredAsFiveReadsTrueSavesOne();
    void wrongTypeStopsTheLoadAtThatField();
    void extendedKindsAreRefused_data();
    void extendedKindsAreRefused();
    void fieldBoundAmissIsRefused_data();
    void fieldBoundAmissIsRefused();
    void keyPath_data();
    void keyPath();
    void captions();
    void withoutVersionDataTheStartFails();
};

void TestConfigAbstract::firstLoadWritesDefaultsAndReadsThemBack()
{
    const TempConfigHome home;
    const TSampleConfig c(home.Environment(u"Sample"_s));
    QCOMPARE(c.Name, u"défaut"_s);
    QCOMPARE(c.Count, 7);
    QCOMPARE(c.Flag, true);
    // QSettings reads the file independently of the class under test, so an error shared by its
    // writing and its reading cannot hide. The boolean is stored as 1, not as the word true.
    QSettings file(home.KeyFile(u"Sample"_s), QSettings::IniFormat);
    QCOMPARE(file.value(u"Name"_s).toString(), u"défaut"_s);
    QCOMPARE(file.value(u"Count"_s).toString(), u"7"_s);
    QCOMPARE(file.value(u"Flag"_s).toString(), u"1"_s);
}

void TestConfigAbstract::fieldsFollowDefinitionOrderAndSkipEmptyNames()
{
    const TempConfigHome home;
    const TSampleConfig c(home.Environment(u"Sample"_s));
    // The whole text is compared, so an extra line, a missing one or a changed order fails.
    QCOMPARE(home.ReadKeyFile(u"Sample"_s), u"[General]\nName=défaut\nCount=7\nFlag=1\n"_s);
}

void TestConfigAbstract::savedValuesComeBack()
{
    const TempConfigHome home;
    {
        // The block ends this object before the next one loads, so the values can come back
        // through the file alone. Each of the three differs from its default, false included.
        TSampleConfig c(home.Environment(u"Sample"_s));
        c.Name = u"Salle 12"_s;
        c.Count = -3;
        c.Flag = false;
        c.SaveConfig();
    }
    const TSampleConfig again(home.Environment(u"Sample"_s));
    QCOMPARE(again.Name, u"Salle 12"_s);
    QCOMPARE(again.Count, -3);
    QCOMPARE(again.Flag, false);
}

void TestConfigAbstract::booleanStoredAsFiveReadsTrueSavesOne()
{
    const TempConfigHome home;
    {
        const TSampleConfig c(home.Environment(u"Sample"_s));
    }
    // The temporary QSettings is destroyed at the end of the statement, which writes the change to
    // disk before the next object loads.
    QSettings(home.KeyFile(u"Sample"_s), QSettings::IniFormat).setValue(u"Flag"_s, u"5"_s);
    TSampleConfig c(home.Environment(u"Sample"_s));
    QCOMPARE(c.Flag, true);
    // Saving normalises the value: the 5 was read as true, and true is written as 1.
    c.SaveConfig();
    QVERIFY(home.ReadKeyFile(u"Sample"_s).contains(u"Flag=1\n"_s));
}

void TestConfigAbstract::wrongTypeStopsTheLoadAtThatField()
{
    const TempConfigHome home;
    // No object has been built yet that could have created the folder of the key.
    QDir().mkpath(QFileInfo(home.KeyFile(u"Sample"_s)).absolutePath());
    home.WriteKeyFile(u"[General]\nCount=sept\n"_s, u"Sample"_s);
    try {
        // Name comes before Count and is absent from the file, so its default is already due when
        // the load stops at the text in Count.
        const TSampleConfig c(home.Environment(u"Sample"_s));
        QFAIL("the load must stop");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(),
                 UnreadableFileText(home.KeyFile(u"Sample"_s),
                                    u"la valeur 'Count' n'est pas un nombre entier"_s));
    }
    // Nothing is written, not even the defaults of the values before it: the file stays as
    // the teacher left it, to be corrected.
    QCOMPARE(home.ReadKeyFile(u"Sample"_s), u"[General]\nCount=sept\n"_s);
}

void TestConfigAbstract::extendedKindsAreRefused_data()
{
    QTest::addColumn<TFieldKind>("kind");
    QTest::newRow("fdSubKey") << TFieldKind::fdSubKey;
    QTest::newRow("fdStringList") << TFieldKind::fdStringList;
}

void TestConfigAbstract::extendedKindsAreRefused()
{
    QFETCH(TFieldKind, kind);
    try {
        // The kind alone causes the refusal, as the record is made: no settings object or file is
        // involved.
        TConfigAbstract::MakeFieldDescRec(u"X"_s, kind, {}, {});
        QFAIL("must be refused");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(), u"TConfigAbstract.MakeFieldDescRec: Impossible de créer un champ "
                              u"étendu (sous clef: fdSubKey/fdStringList)"_s);
    }
}

void TestConfigAbstract::fieldBoundAmissIsRefused_data()
{
    QTest::addColumn<TFieldKind>("kind");
    QTest::addColumn<TFieldData>("member");
    // Static because the rows keep the addresses of these two, and they are used after this
    // function has returned.
    static qint32 number = 0;
    static QString text;
    // TFieldData{} holds no pointer at all, while the next row holds one of the right type that is
    // null.
    QTest::newRow("no member") << TFieldKind::fdInteger << TFieldData{};
    QTest::newRow("null member") << TFieldKind::fdString
                                 << TFieldData{static_cast<QString*>(nullptr)};
    QTest::newRow("text bound to a number") << TFieldKind::fdString << TFieldData{&number};
    QTest::newRow("boolean bound to a text") << TFieldKind::fdBoolean << TFieldData{&text};
}

// A member that does not fit its field's kind would be written through blindly at the load.
void TestConfigAbstract::fieldBoundAmissIsRefused()
{
    QFETCH(TFieldKind, kind);
    QFETCH(TFieldData, member);
    const TempConfigHome home;
    TSampleConfig c(home.Environment(u"Sample"_s));
    // Making the record must succeed, as it stands outside the try: the mismatch is to be found by
    // AddFields.
    const std::array fields{TConfigAbstract::MakeFieldDescRec(u"X"_s, kind, member, {})};
    try {
        c.AddFields(fields);
        QFAIL("must be refused");
    } catch (const EVarduleError& e) {
        QCOMPARE(
            e.Message(),
            u"TConfigAbstract.AddFields: Le membre lié au champ 'X' ne convient pas à son type."_s);
    }
    // A save after the refusal writes the three original fields and no X, so the refused record
    // did not stay in the list.
    c.SaveConfig();
    QCOMPARE(home.ReadKeyFile(u"Sample"_s), u"[General]\nName=défaut\nCount=7\nFlag=1\n"_s);
}

void TestConfigAbstract::keyPath_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QString>("productVersion");
    QTest::addColumn<bool>("perVersion");
    QTest::addColumn<QString>("file");
    // The major number names the file: 4.2 gives 4.conf in a folder named after the program.
    QTest::newRow("shipped") << u"Vardule"_s << u"4.2.0.1"_s << u"4.2.0.0"_s << true
                             << u"Norvane/Vardule/4.conf"_s;
    QTest::newRow("renamed") << u"Minuteur.exe"_s << u"4.2.0.1"_s << u"4.2.0.0"_s << true
                             << u"Norvane/Minuteur/4.conf"_s;
    QTest::newRow("new major") << u"Vardule"_s << u"5.0.0.0"_s << u"5.0.0.0"_s << true
                               << u"Norvane/Vardule/5.conf"_s;
    QTest::newRow("no product version")
        << u"Vardule"_s << u"6.1.0.0"_s << QString() << true << u"Norvane/Vardule/6.conf"_s;
    // The extension is dropped whatever its case, but the rest of the name keeps its capitals.
    QTest::newRow("letter case kept")
        << u"VARDULE.EXE"_s << u"4.2.0.1"_s << u"4.2.0.0"_s << true << u"Norvane/VARDULE/4.conf"_s;
    // Without a key per version the program's name becomes the file itself, and no version number
    // appears in the path.
    QTest::newRow("one key") << u"Vardule"_s << u"4.2.0.1"_s << u"4.2.0.0"_s << false
                             << u"Norvane/Vardule.conf"_s;
}

void TestConfigAbstract::keyPath()
{
    QFETCH(QString, program);
    QFETCH(QString, fileVersion);
    QFETCH(QString, productVersion);
    QFETCH(bool, perVersion);
    const TempConfigHome home;
    const TVersionResource version = VersionWith(fileVersion, productVersion);
    const TSampleConfig c(home.Environment(program, 1024, &version), perVersion);
    // The first load writes the defaults to the program's own file, and to no other.
    QFETCH(QString, file);
    // Hidden files are included, so a temporary file whose name starts with a dot would be listed
    // too.
    QDirIterator written(home.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (written.hasNext())
        files << QDir(home.Path()).relativeFilePath(written.next());
    QCOMPARE(files, QStringList{file});
}

void TestConfigAbstract::captions()
{
    const TempConfigHome home;
    // The capitals separate the two sources of a name: the titles still say Vardule, and BaseName
    // alone follows the program's own name, without its extension.
    TSampleConfig c(home.Environment(u"VARDULE.EXE"_s));
    QCOMPARE(c.AppCaption(TAppCaption::TitleAndVersion), u"Vardule - Version 4.2"_s);
    QCOMPARE(c.AppCaption(TAppCaption::TitleVersion), u"Vardule 4.2"_s);
    QCOMPARE(c.AppCaption(TAppCaption::Title), u"Vardule"_s);
    QCOMPARE(c.AppCaption(TAppCaption::BaseName), u"VARDULE"_s);
    // Set after the object was built, so the caption must follow the flag at each call. The mark
    // is appended to the number, 4.2 becoming 4.2ß.
    c.SetBeta(true);
    QCOMPARE(c.AppCaption(TAppCaption::TitleVersion), u"Vardule 4.2ß"_s);
    QCOMPARE(c.VersionInfo().GetInfo(17), u"ß"_s);
}

void TestConfigAbstract::withoutVersionDataTheStartFails()
{
    const TempConfigHome home;
    try {
        // The null pointer means that there is no version data. The error comes out of the
        // constructor, so no half-built settings object is left to use.
        const TSampleConfig c(home.Environment(u"Vardule"_s, 1024, nullptr));
        QFAIL("the start must stop");
    } catch (const EVarduleError& e) {
        QCOMPARE(e.Message(), u"Index de liste hors limites (8)"_s);
    }
}

// The moc file included after this line holds the code Q_OBJECT needs; it comes last because it
// refers to the class declared in this source.
QTEST_GUILESS_MAIN(TestConfigAbstract)
#include "tst_uConfigAbstract.moc"

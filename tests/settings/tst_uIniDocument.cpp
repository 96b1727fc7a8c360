// The settings file's text: what is written reads back the same through QSettings (the
// Vardules already installed read the file so), what QSettings wrote reads back the same here,
// and a text that cannot be read exactly is refused rather than guessed at.
#include "uIniDocument.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The kind of error travels through a test data column, which stores its values by their metatype.
Q_DECLARE_METATYPE(EIniFormat::TKind)

class TestIniDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameValuesAsQSettings_data();
    void sameValuesAsQSettings();
    void handTypedValues_data();
    void handTypedValues();
    void refusedTexts_data();
    void refusedTexts();
    void linesNotChangedStayAsTheyWere();

private:
    // One folder for the whole run, shared by the rows of sameValuesAsQSettings, which therefore
    // reuse the same two file names. It is removed with the test object.
    QTemporaryDir FDir;
};

namespace {

// Gives 44 bytes, mostly zeros: byte 0 holds 10 and the ten letters of the name fill bytes 1 to
// 10. Replacing ten bytes by ten keeps the size. The zeros and the 0xFF cannot pass as plain text,
// so the value has to be stored as bytes.
QByteArray MainWindowRecord()
{
    QByteArray rec(44, '\0');
    rec[0] = 10;
    rec.replace(1, 10, "MainWindow");
    rec[24] = 20;
    rec[28] = 10;
    rec[29] = char(0xFF);
    return rec;
}

} // namespace

void TestIniDocument::sameValuesAsQSettings_data()
{
    // The type held by the variant chooses the path: a QString is tested as text and a QByteArray
    // as bytes.
    QTest::addColumn<QVariant>("value");
    QTest::newRow("integer") << QVariant(u"300"_s);
    QTest::newRow("empty") << QVariant(QString());
    QTest::newRow("path with spaces") << QVariant(u"/home/prof/Musique/fin de séance.wav"_s);
    QTest::newRow("commas and semicolons") << QVariant(u"a, b; c = d"_s);
    QTest::newRow("quotes and backslashes") << QVariant(u"C:\\Sons\\\"bip\".wav"_s);
    // This text begins like the marker QSettings puts before bytes, so it must be escaped or it
    // would come back as another type.
    QTest::newRow("leading at sign") << QVariant(u"@ByteArray(not bytes)"_s);
    QTest::newRow("blanks around") << QVariant(u"  x  "_s);
    // The literal is split because a hexadecimal escape takes every hex digit after it: unsplit,
    // \x011d would be a single character. A digit after an escape raises the same question in the
    // file.
    QTest::newRow("control characters") << QVariant(u"a\nb\tc\x01"
                                                    "1d"_s);
    // The last character lies beyond 16 bits and takes two QChar units.
    QTest::newRow("accents and beyond") << QVariant(u"Chronomètre « classe » \U0001F570"_s);
    QTest::newRow("window record") << QVariant(MainWindowRecord());
    // The size 7 is given because the data starts with a zero byte, where a plain C string would
    // end.
    QTest::newRow("bytes with digits after zero") << QVariant(QByteArray("\x00"
                                                                         "12\x7f\x80\xff=",
                                                                         7));
    // An empty array must still read back as bytes and not turn into an empty text.
    QTest::newRow("no bytes") << QVariant(QByteArray(""));
}

void TestIniDocument::sameValuesAsQSettings()
{
    QFETCH(QVariant, value);
    const bool bytes = value.typeId() == QMetaType::QByteArray;
    const TIniValue ours =
        bytes ? TIniValue::FromBytes(value.toByteArray()) : TIniValue::FromText(value.toString());

    // Written here, read by QSettings.
    TIniDocument document;
    // No section is named; the value goes under [General], where QSettings finds it by its bare
    // name.
    document.SetValue(u"Value"_s, ours);
    const QString ourFile = FDir.filePath(u"ours.conf"_s);
    {
        QFile file(ourFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(document.Serialize());
    }
    const QVariant read = QSettings(ourFile, QSettings::IniFormat).value(u"Value"_s);
    // The type is checked first, since bytes that came back as text would be another value even
    // with the same characters.
    QCOMPARE(read.typeId(), value.typeId());
    QCOMPARE(read, value);

    // Written by QSettings, read here.
    const QString theirFile = FDir.filePath(u"theirs.conf"_s);
    // The previous row left its file here; removing it makes what QSettings writes depend on this
    // row alone.
    QFile::remove(theirFile);
    {
        // The block destroys the QSettings object, which writes the file, before it is opened
        // below.
        QSettings settings(theirFile, QSettings::IniFormat);
        settings.setValue(u"Value"_s, value);
    }
    QFile file(theirFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray theirs = file.readAll();
    const auto parsed = TIniDocument::Parse(theirs).Value(u"Value"_s);
    QVERIFY(parsed.has_value());
    QCOMPARE(int(parsed->Kind), int(ours.Kind));
    QCOMPARE(parsed->Text, ours.Text);
    QCOMPARE(parsed->Bytes, ours.Bytes);
    // The same bytes as QSettings writes, so a file goes on reading the same everywhere.
    QCOMPARE(document.Serialize(), theirs);
}

void TestIniDocument::handTypedValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    // QSettings would read unquoted commas as a list; here the value stays one text.
    QTest::newRow("commas kept as typed")
        << QByteArray("/sons/fin, version 2.wav") << u"/sons/fin, version 2.wav"_s;
    QTest::newRow("blanks around dropped") << QByteArray(" \t420 \t") << u"420"_s;
    QTest::newRow("quoted") << QByteArray("\"/tmp/a b.wav\"") << u"/tmp/a b.wav"_s;
    // This row's own CR LF comes before the one the test appends, which leaves a blank line in the
    // middle of the file.
    QTest::newRow("byte-order mark and CR LF") << QByteArray("x\r\n") << u"x"_s;
}

void TestIniDocument::handTypedValues()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, text);
    // The mark and the CR LF line ends surround the value of each row. TotalTime follows it to
    // show that reading the value stopped at the end of its line.
    const QByteArray file =
        "\xEF\xBB\xBF[General]\r\nFinalBeepPath=" + line + "\r\nTotalTime=420\r\n";
    const TIniDocument document = TIniDocument::Parse(file);
    QCOMPARE(document.Value(u"FinalBeepPath"_s)->Text, text);
    QCOMPARE(document.Value(u"TotalTime"_s)->Text, u"420"_s);
}

void TestIniDocument::refusedTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<EIniFormat::TKind>("kind");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("key");
    using enum EIniFormat::TKind;
    const QString general = u"[General]\nTotalTime=420\n"_s;
    QByteArray utf16("\xFF\xFE", 2);
    // The text is ASCII, so each character is its low byte followed by a zero byte, the
    // little-endian order announced by the mark FF FE.
    for (const QChar c : general)
        utf16.append(char(c.unicode())).append('\0');
    QTest::newRow("UTF-16 as Notepad saves it") << utf16 << NotText << 0 << QString();
    // Without the mark these bytes would pass as UTF-8, zeros included, yet the text must still be
    // refused.
    QTest::newRow("UTF-16 without its mark") << utf16.mid(2) << NotText << 0 << QString();
    // The a is spelt \x61 because a plain one would be read as a third digit of \xe9. In UTF-8, E9
    // must be followed by continuation bytes, which a is not.
    QTest::newRow("Latin-1 accents")
        << QByteArray("[General]\nFinalBeepPath=/s\xe9\x61nce.wav\n") << NotText << 0 << QString();
    // The literal is split so that the E is not taken as a hex digit, and the size is given
    // because of the zeros at the end.
    QTest::newRow("binary junk") << QByteArray("\x7f"
                                               "ELF\x02\x01\x01\x00\x00\x00",
                                               10)
                                 << NotText << 0 << QString();
    QTest::newRow("unclosed section")
        << QByteArray("[General\nTotalTime=420\n") << BadLine << 1 << QString();
    QTest::newRow("line without value")
        << QByteArray("[General]\nTotalTime=420\nnonsense\n") << BadLine << 3 << QString();
    QTest::newRow("nameless value") << QByteArray("[General]\n=420\n") << BadLine << 2 << QString();
    QTest::newRow("unterminated quote")
        << QByteArray("[General]\nFinalBeepPath=\"/tmp/a b.wav\nTotalTime=420\n") << WrongValue << 2
        << u"FinalBeepPath"_s;
    // The file holds a single backslash before the S, which is no known escape. The value is
    // refused, with its name and line, not read without the backslash.
    QTest::newRow("unknown escape")
        << QByteArray("[General]\nTotalTime=420\nFinalBeepPath=C:\\Sons\n") << WrongValue << 3
        << u"FinalBeepPath"_s;
    QTest::newRow("backslash at the end") << QByteArray("[General]\nFinalBeepPath=/tmp/a\\\n")
                                          << WrongValue << 2 << u"FinalBeepPath"_s;
    // 0x12345 exceeds 0xFFFF, the largest value a single QChar can hold.
    QTest::newRow("escape beyond a character")
        << QByteArray("[General]\nX=\\x12345\n") << WrongValue << 2 << u"X"_s;
}

void TestIniDocument::refusedTexts()
{
    QFETCH(QByteArray, bytes);
    try {
        TIniDocument::Parse(bytes);
        QFAIL("the text must be refused");
    } catch (const EIniFormat& error) {
        QTEST(error.Kind(), "kind");
        QTEST(error.Line(), "line");
        QTEST(error.Key(), "key");
    }
}

void TestIniDocument::linesNotChangedStayAsTheyWere()
{
    // TotalTime appears twice in [General], once with blanks around the sign, and again in
    // [Autre]. The comment, the blanks and the duplicate must survive as long as nothing is
    // changed.
    const QByteArray before = "; réglages de la salle 12\n"
                              "[General]\n"
                              "TotalTime = 420\n"
                              "FinalBeepPath=/sons/fin.wav\n"
                              "TotalTime=430\n"
                              "\n"
                              "[Autre]\n"
                              "TotalTime=1\n";
    TIniDocument document = TIniDocument::Parse(before);
    QCOMPARE(document.Value(u"TotalTime"_s)->Text, u"430"_s); // the last one, as QSettings reads
    QVERIFY(!document.IsChanged());
    QCOMPARE(document.Serialize(), before);

    // Setting a duplicated key leaves one line at the place of the last: 420 goes, and 430 becomes
    // 500. The new TypeInc ends the section, before the blank line, and the TotalTime of [Autre]
    // keeps its 1.
    document.SetValue(u"TotalTime"_s, TIniValue::FromText(u"500"_s));
    document.SetValue(u"TypeInc"_s, TIniValue::FromText(u"1"_s));
    QCOMPARE(document.ChangedKeys(), (QStringList{u"TotalTime"_s, u"TypeInc"_s}));
    QCOMPARE(document.Serialize(), QByteArray("; réglages de la salle 12\n"
                                              "[General]\n"
                                              "FinalBeepPath=/sons/fin.wav\n"
                                              "TotalTime=500\n"
                                              "TypeInc=1\n"
                                              "\n"
                                              "[Autre]\n"
                                              "TotalTime=1\n"));

    // A file with other sections only gets its [General] first, as QSettings writes it.
    TIniDocument other = TIniDocument::Parse("[Autre]\nX=1\n");
    other.SetValue(u"TotalTime"_s, TIniValue::FromText(u"5"_s));
    QCOMPARE(other.Serialize(), QByteArray("[General]\nTotalTime=5\n\n[Autre]\nX=1\n"));
}

QTEST_GUILESS_MAIN(TestIniDocument)
#include "tst_uIniDocument.moc"

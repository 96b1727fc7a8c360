// Opening a file a user names: only a regular file is opened, and nothing else is waited on.
#include "uRegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Lets the status be a column type in addColumn and QFETCH, which pass values through QVariant.
Q_DECLARE_METATYPE(TFileOpen::TStatus)

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so each row starts with a folder holding just
    // son.wav and the name lien.wav can be reused.
    void init();

    void opensOnlyARegularFile_data();
    void opensOnlyARegularFile();
    void unreadableFile();

private:
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestRegularFile::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    QFile file(FDir->filePath(u"son.wav"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 19 bytes, with "the rest" starting at offset 11; the sizes and offsets checked below depend
    // on this text. The file is closed when it goes out of scope.
    file.write("RIFF, then the rest");
}

void TestRegularFile::opensOnlyARegularFile_data()
{
    // The kind tells the test what to create before opening; "file", "none" and "device" create
    // nothing, since son.wav comes from init() and /dev/zero from the system.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name"); // in the test folder, or an absolute path
    QTest::addColumn<TFileOpen::TStatus>("status");

    using S = TFileOpen::TStatus;
    QTest::newRow("a file") << u"file"_s << u"son.wav"_s << S::Opened;
    QTest::newRow("a link to a file") << u"link"_s << u"lien.wav"_s << S::Opened;
    QTest::newRow("nothing there") << u"none"_s << u"absent.wav"_s << S::Absent;
    QTest::newRow("under a file, as if it were a folder")
        << u"none"_s << u"son.wav/x.wav"_s << S::Absent;
    // Links are judged by their target: a dangling one counts as absent, one to a folder as not
    // regular.
    QTest::newRow("a link to nothing") << u"dangling"_s << u"lien.wav"_s << S::Absent;
    QTest::newRow("a folder") << u"folder"_s << u"dossier.wav"_s << S::NotRegular;
    QTest::newRow("a link to a folder") << u"folder link"_s << u"lien.wav"_s << S::NotRegular;
    // Opened the ordinary way, either would hold the caller up for good.
    QTest::newRow("a named pipe without a writer") << u"pipe"_s << u"tube.wav"_s << S::NotRegular;
    QTest::newRow("a device that never ends") << u"device"_s << u"/dev/zero"_s << S::NotRegular;
}

void TestRegularFile::opensOnlyARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(TFileOpen::TStatus, status);

    const QDir dir(FDir->path());
    // A device is named by its absolute path and must not be looked for in the test folder.
    const QString path = name.startsWith(u'/') ? name : dir.filePath(name);
    if (kind == u"link")
        QVERIFY(QFile::link(dir.filePath(u"son.wav"_s), path));
    else if (kind == u"dangling")
        QVERIFY(QFile::link(dir.filePath(u"absent.wav"_s), path));
    else if (kind == u"folder")
        QVERIFY(dir.mkdir(name));
    else if (kind == u"folder link")
        QVERIFY(dir.mkdir(u"dossier"_s) && QFile::link(dir.filePath(u"dossier"_s), path));
    else if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    const TFileOpen opened = OpenRegularFile(path, QIODevice::Unbuffered);
    QCOMPARE(opened.Status, status);
    // The file pointer is set exactly when the status is Opened, so callers may test either one.
    QCOMPARE(bool(opened.File), status == TFileOpen::TStatus::Opened);
    // Being absent or not regular is fully told by the status; a reason comes with Failed, as
    // unreadableFile() checks.
    QVERIFY(opened.Reason.isEmpty());
    if (!opened.File) {
        // The settings and the about box read through the same check.
        QCOMPARE(ReadRegularFile(path, 100).Status, status == TFileOpen::TStatus::Absent
                                                        ? TFileRead::TStatus::Absent
                                                        : TFileRead::TStatus::NotRegular);
        // Without this return the code below would dereference a null File.
        return;
    }
    // Open as asked, at the start of the file, and random-access, as a WAV reader needs it.
    QFile& file = *opened.File;
    // The caller passed just Unbuffered; ReadOnly is added by the opening itself.
    QCOMPARE(file.openMode(), QIODevice::ReadOnly | QIODevice::Unbuffered);
    QVERIFY(!file.isSequential());
    QCOMPARE(file.size(), 19);
    QCOMPARE(file.read(4), "RIFF");
    QVERIFY(file.seek(11));
    QCOMPARE(file.readAll(), "the rest");

    // The read that the settings and the about box make, whole or cut short.
    const TFileRead whole = ReadRegularFile(path, 19);
    QCOMPARE(whole.Status, TFileRead::TStatus::Read);
    QCOMPARE(whole.Bytes, "RIFF, then the rest");
    QVERIFY(!whole.Truncated);
    const TFileRead start = ReadRegularFile(path, 4);
    QCOMPARE(start.Bytes, "RIFF");
    QVERIFY(start.Truncated);
}

void TestRegularFile::unreadableFile()
{
    // Permission bits do not stop root from reading, so the failure could not be provoked.
    if (::geteuid() == 0)
        QSKIP("the superuser reads every file");
    const QString path = FDir->filePath(u"son.wav"_s);
    // Leaves the owner write permission alone: the file exists and is regular, yet opening it for
    // reading is refused.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    const TFileOpen opened = OpenRegularFile(path);
    QCOMPARE(opened.Status, TFileOpen::TStatus::Failed);
    QVERIFY(!opened.File);
    QVERIFY(!opened.Reason.isEmpty());
    const TFileRead read = ReadRegularFile(path, 100);
    QCOMPARE(read.Status, TFileRead::TStatus::Failed);
    // The reading function must hand on the reason of the failed opening unchanged.
    QCOMPARE(read.Reason, opened.Reason);
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_uRegularFile.moc"

#include "uQrCode.h"
#include "uQrMatrix.h"

#include <QTest>

namespace {

// Text of `length` bytes, every byte value in turn, so that the codes differ everywhere.
QByteArray Bytes(int length)
{
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text += char((i * 37 + 11) % 256);
    return text;
}

bool SameModules(const TQrMatrix& matrix, const TQrCode& code)
{
    if (matrix.Size != code.Size())
        return false;
    for (int y = 0; y < code.Size(); ++y) {
        for (int x = 0; x < code.Size(); ++x) {
            if (matrix.IsDark(x, y) != code.IsDark(x, y))
                return false;
        }
    }
    return true;
}

} // namespace

class TestQrMatrix : public QObject
{
    Q_OBJECT

private slots:
    void matchesLibqrencode_data();
    void matchesLibqrencode();
    void refusesWhatDoesNotFit_data();
    void refusesWhatDoesNotFit();
};

void TestQrMatrix::matchesLibqrencode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("page address") << QByteArray(
                                         "http://192.168.10.23:47123/#k=Qm9uam91ciBsYSBjbGFzc2Ux")
                                  << 33;
    // The longest text of each version and the first one too long for it, so that every
    // version, its block layout and its alignment and version patterns are drawn.
    const std::array<int, 10> longest{14, 26, 42, 62, 84, 106, 122, 152, 180, 213};
    for (int v = 1; v <= 10; ++v) {
        const int size = 17 + 4 * v;
        const int length = longest[size_t(v - 1)];
        QTest::addRow("version %d, full", v) << Bytes(length) << size;
        if (v > 1)
            QTest::addRow("version %d, one byte over %d", v, v - 1)
                << Bytes(longest[size_t(v - 2)] + 1) << size;
    }
    QTest::newRow("one byte") << QByteArray("A") << 21;
}

void TestQrMatrix::matchesLibqrencode()
{
    QFETCH(QByteArray, text);
    QFETCH(int, size);
    const TQrCode reference = TQrCode::Encode(text);
    QCOMPARE(reference.Size(), size);
    QCOMPARE(TQrMatrix::Encode(text).Size, size);
    // Any of the eight masks makes a valid code, and the two weigh the penalties a little
    // differently: with libqrencode's mask, every module is the same.
    bool same = false;
    for (int mask = 0; mask < 8 && !same; ++mask)
        same = SameModules(TQrMatrix::Encode(text, mask), reference);
    QVERIFY2(same, "no mask gives libqrencode's code");
}

void TestQrMatrix::refusesWhatDoesNotFit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte over version 10") << Bytes(TQrMatrix::MaxBytes + 1);
}

void TestQrMatrix::refusesWhatDoesNotFit()
{
    QFETCH(QByteArray, text);
    const TQrMatrix matrix = TQrMatrix::Encode(text);
    QCOMPARE(matrix.Size, 0);
    QVERIFY(matrix.Dark.empty());
}

QTEST_APPLESS_MAIN(TestQrMatrix)
#include "tst_uQrMatrix.moc"

// The clickable label: what counts as a click of the mouse and of the keyboard. Vardule and
// vavedav each have their own label of the same design; this test is built against each.
#include "uClickLabel.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

// Lets a mouse button be stored in a QVariant, which the data column and QFETCH rely on.
Q_DECLARE_METATYPE(Qt::MouseButton)

class TestClickLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mouse_data();
    void mouse();
    void keys_data();
    void keys();
};

void TestClickLabel::mouse_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("pressAt"); // (-1, -1): no press on the label
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("clicks");
    // Positions are relative to the label, which mouse() makes 100 by 20. (90, 15) is therefore
    // still on it, 80 pixels from the press, while (150, 5) is off it, though inside the 200 pixel
    // wide window.
    const QPoint inside(10, 5);
    const QPoint none(-1, -1);
    QTest::newRow("left click") << Qt::LeftButton << inside << QPoint(90, 15) << 1;
    QTest::newRow("right click") << Qt::RightButton << inside << inside << 0;
    QTest::newRow("middle click") << Qt::MiddleButton << inside << inside << 0;
    QTest::newRow("released off the label") << Qt::LeftButton << inside << QPoint(150, 5) << 0;
    QTest::newRow("released on it, pressed elsewhere") << Qt::LeftButton << none << inside << 0;
}

void TestClickLabel::mouse()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, clicks);
    QWidget window;
    TClickLabel label(QStringLiteral("/home/prof/sons/fin.wav"), &window);
    label.setGeometry(0, 0, 100, 20);
    window.resize(200, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(&label, &TClickLabel::Clicked);

    // Without a press the label receives a lone release, as when the button went down elsewhere.
    if (pressAt != QPoint(-1, -1))
        QTest::mousePress(&label, button, {}, pressAt);
    QTest::mouseRelease(&label, button, {}, releaseAt);
    QCOMPARE(clicked.size(), clicks);
    // The next whole click counts, whatever came before.
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(50, 10));
    // One more click than before, neither none nor two: a press that came to nothing must leave no
    // state behind that spoils or doubles the next click.
    QCOMPARE(clicked.size(), clicks + 1);
}

void TestClickLabel::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1;
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
    // Qt marks keypad keys with a modifier of their own, so a test for "no modifiers at all" would
    // wrongly refuse this key, while Ctrl must be refused.
    QTest::newRow("Enter of the keypad")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 0;
}

void TestClickLabel::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, clicks);
    QWidget window;
    TClickLabel label(QStringLiteral("vardule@norvane.example"), &window);
    label.setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    // Focus is given only in the active window, so the label cannot take it before this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    label.setFocus();
    QCOMPARE(QApplication::focusWidget(), &label);
    QSignalSpy clicked(&label, &TClickLabel::Clicked);

    // Sends a press and a release; a count of 1 shows that the label answers to just one of the
    // two.
    QTest::keyClick(&label, Qt::Key(key), modifiers);
    QCOMPARE(clicked.size(), clicks);
}

QTEST_MAIN(TestClickLabel)
#include "tst_uClickLabel.moc"

/*
 * Tests VerificationWindow against scripted window services, which record boxes and calls instead
 * of showing them. The window writes its code into a Text owned by the caller and is given a
 * callback that opens the guarded window. OnCreate draws the first code, and CheckClicked compares
 * the entry with that code, shows a box and draws a fresh code. PictureKey tells one canvas
 * picture from another, so the tests can detect a redraw without reading the pixels.
 */
#include "app/programstate.h"
#include "support/scriptedwindowservices.h"
#include "verify/codecanvas.h"
#include "verify/verificationwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The pixmap's cache key serves as the picture's identity; comparing keys taken before and after
// an action shows whether the canvas got a new picture.
qint64 PictureKey(const VerificationWindow &window)
{
    return window.codeCanvas->pixmap().cacheKey();
}

} // namespace

class TestVerificationWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout()
    {
        ScriptedWindowServices services;
        Text code;
        // An empty callback is passed wherever no check in the test is expected to pass.
        VerificationWindow window(services, code, {});
        QCOMPARE(window.windowTitle(), QStringLiteral("我们需要知道你是不是机器人"));
        QCOMPARE(window.size(), QSize(283, 193));
        QCOMPARE(window.codeCanvas->geometry(), QRect(64, 16, 144, 32));
        QCOMPARE(window.promptLabel->geometry(), QRect(96, 56, 96, 24));
        QCOMPARE(window.promptLabel->text(), QStringLiteral("请输入验证码："));
        QCOMPARE(window.codeEntry->geometry(), QRect(48, 80, 176, 32));
        QCOMPARE(window.checkButton->geometry(), QRect(98, 120, 85, 32));
        QCOMPARE(window.checkButton->text(), QStringLiteral("验证"));
        QVERIFY(code.isEmpty()); // drawn by the creation handler, not before
    }

    void eachGuardKeepsItsOwnCode()
    {
        ScriptedWindowServices services;
        ProgramState state;
        // Both windows share one ProgramState but are bound to different code fields. Checks on
        // the suggestion window, which fail because its entry is empty, must redraw only that
        // window's own code.
        VerificationWindow suggestionGuard(services, state.suggestionVerificationCode, {});
        VerificationWindow updateGuard(services, state.updateVerificationCode, {});
        suggestionGuard.OnCreate();
        updateGuard.OnCreate();
        QCOMPARE(state.suggestionVerificationCode.size(), 5);
        QCOMPARE(state.updateVerificationCode.size(), 5);
        const Text update = state.updateVerificationCode;
        for (int i = 0; i < 20; ++i)
            suggestionGuard.CheckClicked();
        QCOMPARE(state.updateVerificationCode, update);
    }

    // %1 stands for the code shown, %2 for the code without its first digit.
    void check_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("passes");
        QTest::newRow("the code") << QStringLiteral("%1") << true;
        QTest::newRow("leading space") << QStringLiteral(" %1") << false;
        QTest::newRow("trailing space") << QStringLiteral("%1 ") << false;
        QTest::newRow("a lower-case letter") << QStringLiteral("a%2") << false;
        QTest::newRow("an upper-case letter") << QStringLiteral("A%2") << false;
        QTest::newRow("full-width digits") << QStringLiteral("０%2") << false;
        QTest::newRow("twice") << QStringLiteral("%1%1") << false;
        // An empty entry must fail, not match some empty code.
        QTest::newRow("empty") << QString() << false;
    }
    void check()
    {
        QFETCH(QString, entry);
        QFETCH(bool, passes);
        ScriptedWindowServices services;
        Text code;
        int guardedOpened = 0;
        VerificationWindow window(services, code, [&] { ++guardedOpened; });
        bool closed = false;
        connect(&window, &QDialog::finished, this, [&] { closed = true; });
        window.OnCreate();
        // arg puts the whole code in place of %1 and the code without its first digit in place of
        // %2. For example, 'a%2' gives a five-character entry with one letter in front of the last
        // four digits.
        const QString typed = entry.arg(AnsiToQString(code), AnsiToQString(code.mid(1)));
        window.codeEntry->setText(typed);
        // Taken before the check, so that the redraw caused by the check itself can be detected.
        const qint64 before = PictureKey(window);

        window.CheckClicked();

        QCOMPARE(services.boxes.size(), 1);
        const ScriptedWindowServices::Box box = services.boxes.first();
        QCOMPARE(box.text, Ansi(passes ? "验证码正确！" : "验证码错误！"));
        QCOMPARE(box.title, Ansi(passes ? "正确" : "错误"));
        QCOMPARE(box.icon, passes ? BoxIcon::Information : BoxIcon::Error);
        // On success the callback runs once and the dialog finishes; either way the typed text
        // stays in the entry.
        QCOMPARE(guardedOpened, passes ? 1 : 0);
        QCOMPARE(closed, passes);
        QCOMPARE(window.codeEntry->text(), typed);
        QCOMPARE(code.size(), 5);
        QVERIFY(PictureKey(window) != before); // every check ends with a new code
    }

    void onlyTheNewCodePassesAfterAFailedCheck()
    {
        ScriptedWindowServices services;
        Text code;
        int guardedOpened = 0;
        VerificationWindow window(services, code, [&] { ++guardedOpened; });
        window.OnCreate();
        Text previous;
        // A fresh code equals the last one once in 100000 draws; try again then.
        for (int attempt = 0; attempt < 10 && previous == code; ++attempt) {
            previous = code;
            window.codeEntry->setText(QStringLiteral("wrong"));
            window.CheckClicked();
        }
        QVERIFY(previous != code);
        window.codeEntry->setText(AnsiToQString(previous));
        window.CheckClicked();
        QCOMPARE(services.boxes.last().title, Ansi("错误"));
        QCOMPARE(guardedOpened, 0);
        // That check drew yet another code; only the one shown now is accepted.
        window.codeEntry->setText(AnsiToQString(code));
        window.CheckClicked();
        QCOMPARE(services.boxes.last().title, Ansi("正确"));
        QCOMPARE(guardedOpened, 1);
    }

    void canvasTooltipAndRedrawWithoutACheck()
    {
        ScriptedWindowServices services;
        Text code;
        VerificationWindow window(services, code, {});
        window.OnCreate();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.codeEntry->setText(QStringLiteral("123"));

        // The tooltip must already be set when the pointer enters the canvas.
        QTest::mouseMove(window.codeCanvas, QPoint(20, 10));
        QCOMPARE(window.codeCanvas->toolTip(), QStringLiteral("看不清楚？点击更换验证码"));

        qint64 before = PictureKey(window);
        // Only the left button draws a new code. The right button leaves the picture alone, and
        // neither click opens a box or clears the entry.
        QTest::mouseClick(window.codeCanvas, Qt::RightButton, {}, QPoint(20, 10));
        QCOMPARE(PictureKey(window), before);
        QTest::mouseClick(window.codeCanvas, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(PictureKey(window) != before);
        QCOMPARE(code.size(), 5);
        QVERIFY(services.boxes.isEmpty());
        QCOMPARE(window.codeEntry->text(), QStringLiteral("123"));
    }

    // From the keyboard: Space or Return on the focused canvas draws a new code as a click does, without a
    // check; Return in the entry checks what was typed.
    void keyboard_data()
    {
        QTest::addColumn<bool>("onCanvas");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("canvas space") << true << int(Qt::Key_Space) << 0;
        QTest::newRow("canvas return") << true << int(Qt::Key_Return) << 0;
        // Enter from the numeric keypad arrives with KeypadModifier, and it must act just like
        // Return.
        QTest::newRow("canvas keypad enter") << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("entry return") << false << int(Qt::Key_Return) << 0;
        QTest::newRow("entry keypad enter") << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void keyboard()
    {
        QFETCH(bool, onCanvas);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ScriptedWindowServices services;
        Text code;
        int guardedOpened = 0;
        VerificationWindow window(services, code, [&] { ++guardedOpened; });
        window.OnCreate();
        window.show();
        // Waiting for activation lets focus settle, and the window must place it on the entry
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.codeEntry);
        // The entry holds the correct code, so a Return in the entry must pass, while a key on the
        // canvas must redraw without checking what was typed.
        window.codeEntry->setText(AnsiToQString(code));
        const Text shown = code;
        const qint64 before = PictureKey(window);
        if (onCanvas)
            QTest::keyClick(window.codeEntry, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), onCanvas ? static_cast<QWidget *>(window.codeCanvas) : window.codeEntry);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(PictureKey(window) != before);
        QCOMPARE(code.size(), 5);
        if (onCanvas) {
            QVERIFY(services.boxes.isEmpty());
            QCOMPARE(guardedOpened, 0);
            QCOMPARE(window.codeEntry->text(), AnsiToQString(shown));
        } else {
            QCOMPARE(services.boxes.size(), 1);
            QCOMPARE(services.boxes.first().title, Ansi("正确"));
            QCOMPARE(guardedOpened, 1);
        }
    }

    // Screen readers hear the canvas as a button and what it does, keyboard included.
    void canvasDescribesItsKeys()
    {
        ScriptedWindowServices services;
        Text code;
        VerificationWindow window(services, code, {});
        // Queried on a window that is never shown, so role, name and description must be set when
        // the window is built.
        QAccessibleInterface *canvas = QAccessible::queryAccessibleInterface(window.codeCanvas);
        QCOMPARE(canvas->role(), QAccessible::Button);
        QCOMPARE(canvas->text(QAccessible::Name), QStringLiteral("验证码"));
        QCOMPARE(canvas->text(QAccessible::Description), QStringLiteral("看不清楚？点击或按空格键更换验证码"));
    }

    void closingTheWindowOpensNothing()
    {
        ScriptedWindowServices services;
        Text code;
        int guardedOpened = 0;
        VerificationWindow window(services, code, [&] { ++guardedOpened; });
        // Each window opened modally is closed at once. The code still has five digits, so opening
        // the window ran its creation handler, yet the guarded callback never ran and no box
        // appeared.
        services.onModal = [](ProgramWindow &opened) { opened.close(); };
        services.OpenModal(window);
        QCOMPARE(code.size(), 5);
        QCOMPARE(guardedOpened, 0);
        QVERIFY(services.boxes.isEmpty());
    }

    // The confirmation box first, then the guarded window, and the verification window goes only after that.
    void successOrder()
    {
        ScriptedWindowServices services;
        Text code;
        ProgramWindow guarded(services, "guarded", 100, 100);
        // The guarded window is opened modally from inside the callback, which runs inside the
        // check.
        VerificationWindow window(services, code, [&] { services.OpenModal(guarded); });
        connect(&window, &QDialog::finished, this,
                [&] { services.calls.append(QStringLiteral("verification-closed")); });
        // This action runs while the verification window is open and types the current code, so
        // the check passes.
        services.modalActions.append([&](ProgramWindow &) {
            window.codeEntry->setText(AnsiToQString(code));
            window.CheckClicked();
        });
        services.OpenModal(window);
        const QStringList expected{
            QStringLiteral("modal:VerificationWindow"), QStringLiteral("box:正确"),
            QStringLiteral("modal:ProgramWindow"),      QStringLiteral("closed:ProgramWindow"),
            QStringLiteral("verification-closed"),      QStringLiteral("closed:VerificationWindow"),
        };
        // The guarded window opens and closes inside the check, and only then do the finished
        // signal and the closed entry of the verification window follow.
        QCOMPARE(services.calls, expected);
    }
};

QTEST_MAIN(TestVerificationWindow)
#include "test_verificationwindow.moc"

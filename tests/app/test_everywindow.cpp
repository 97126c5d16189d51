#include "app/aboutwindow.h"
#include "app/applicationsetup.h"
#include "app/captionbutton.h"
#include "app/config.h"
#include "app/errorreportwindow.h"
#include "app/mainwindow.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"
#include "online/updatecheckwindow.h"
#include "online/updatenoticewindow.h"
#include "settings/achievementswindow.h"
#include "suggest/suggestionwindow.h"
#include "support/scriptedwindowservices.h"
#include "timers/clocktext.h"
#include "timers/developertimerwindow.h"
#include "timers/numberfield.h"
#include "timers/regulartimerwindow.h"
#include "timers/timeconverterwindow.h"
#include "verify/verificationwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QtMath>

#include <functional>
#include <map>
#include <memory>

namespace {

// Every window of the program, made as the program makes it, with the texts it shows in use.
struct Windows {
    QTemporaryDir program;
    ScriptedWindowServices services;
    ProgramState state;
    Text verificationCode = "12345";

    Windows()
    {
        services.programDirectory = program.path();
        state.pendingErrorReport = FirstNetworkErrorText();
        state.currentVersionText = "2.00";
        state.currentDocumentTexts.head = "2.10";
        state.currentDocumentTexts.body = Ansi("修正了计时结束后的提示");
    }

    // name, and a maker that opens the window (creation handler included where it is harmless here).
    std::vector<std::pair<const char *, std::function<std::unique_ptr<QWidget>()>>> Makers()
    {
        const auto created = [](auto *window) {
            window->OnCreate();
            return std::unique_ptr<QWidget>(window);
        };
        return {
            {"MainWindow", [this] { return std::unique_ptr<QWidget>(new MainWindow(services, state)); }},
            {"AboutWindow", [this] { return std::unique_ptr<QWidget>(new AboutWindow(services)); }},
            {"ErrorReportWindow", [this, created] { return created(new ErrorReportWindow(services, state)); }},
            {"AchievementsWindow", [this, created] { return created(new AchievementsWindow(services, state)); }},
            {"RegularTimerWindow",
             [this] { return std::unique_ptr<QWidget>(new RegularTimerWindow(services, state)); }},
            // Without its creation handler: no interpreter is needed to look at it.
            {"DeveloperTimerWindow",
             [this] { return std::unique_ptr<QWidget>(new DeveloperTimerWindow(services, state)); }},
            {"TimeConverterWindow", [this] { return std::unique_ptr<QWidget>(new TimeConverterWindow(services)); }},
            {"SuggestionWindow", [this] { return std::unique_ptr<QWidget>(new SuggestionWindow(services, state)); }},
            {"VerificationWindow",
             [this] { return std::unique_ptr<QWidget>(new VerificationWindow(services, verificationCode, [] {})); }},
            {"UpdateCheckWindow", [this] { return std::unique_ptr<QWidget>(new UpdateCheckWindow(services, state)); }},
            {"UpdateNoticeWindow", [this, created] { return created(new UpdateNoticeWindow(services, state)); }},
        };
    }
};

// The widest texts the program puts into a field besides what it holds at creation: the clock's longest
// reading (two-digit month, day, hour, minute and second).
QStringList WidestTextsOf(const QLineEdit *field)
{
    if (field->text() != QStringLiteral("正在取系统时间"))
        return {};
    QStringList texts;
    for (const QTime time : {QTime(23, 59, 59), QTime(20, 40, 48), QTime(11, 11, 11)})
        texts.append(AnsiToQString(ClockText(QDateTime(QDate(2026, 12, 28), time))));
    return texts;
}

QSize TextSize(const QFont &font, const QString &text)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

// Where a text does not fit its control: empty when it does.
QString Clipped(QWidget *widget)
{
    const QFont font = widget->font();
    const auto report = [&](const QString &text, QSize needed, QRect room) {
        return QStringLiteral("%1 \"%2\": needs %3 x %4, has %5 x %6")
            .arg(QString::fromLatin1(widget->metaObject()->className()), text)
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
    };
    const auto check = [&](const QString &text, QRect room) {
        const QSize needed = TextSize(font, text);
        return needed.width() <= room.width() && needed.height() <= room.height() ? QString()
                                                                                  : report(text, needed, room);
    };

    if (auto *button = qobject_cast<CaptionButton *>(widget))
        return check(button->ShownCaption(), button->CaptionRoom());
    if (auto *check_ = qobject_cast<QCheckBox *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check_);
        option.text = check_->text();
        return check(check_->text(), check_->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check_));
    }
    if (auto *option_ = qobject_cast<QRadioButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(option_);
        option.text = option_->text();
        return check(option_->text(),
                     option_->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, option_));
    }
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        // The field keeps 2 px beside the text on either side and 1 px for the cursor.
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QRect room = contents.adjusted(2, 0, -3, 0);
        QStringList texts = WidestTextsOf(field);
        texts.append(field->text());
        for (const QString &text : texts) {
            const QSize needed(QFontMetrics(font).horizontalAdvance(text), QFontMetrics(font).height());
            if (needed.width() > room.width() || needed.height() > room.height())
                return report(text, needed, room);
        }
        return {};
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        const QRect room = label->contentsRect();
        if (label->textFormat() == Qt::RichText) {
            QTextDocument document;
            document.setDefaultFont(font);
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            const QSize needed(qCeil(document.idealWidth()), qCeil(document.size().height()));
            return needed.width() <= room.width() && needed.height() <= room.height()
                       ? QString()
                       : report(document.toPlainText(), needed, room);
        }
        if (label->wordWrap()) {
            const QRect needed = QFontMetrics(font).boundingRect(room, Qt::TextWordWrap, label->text());
            return needed.height() <= room.height() ? QString() : report(label->text(), needed.size(), room);
        }
        return check(label->text(), room);
    }
    return {};
}

} // namespace

class TestEveryWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTextFits_data()
    {
        QTest::addColumn<int>("index");
        Windows windows;
        int index = 0;
        for (const auto &[name, make] : windows.Makers())
            QTest::newRow(name) << index++;
    }
    void everyTextFits()
    {
        QFETCH(int, index);
        Windows windows;
        const std::unique_ptr<QWidget> window = windows.Makers().at(index).second();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList clipped;
        int checked = 0;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(window.get()))
                continue;
            const QString problem = Clipped(widget);
            if (!problem.isEmpty())
                clipped.append(problem);
            ++checked;
        }
        QVERIFY(checked > 0);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }

    // Windows close by their close box; Esc closes only a window that just shows information, never one with
    // work in progress.
    void escape_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("closes");
        const QStringList closing{QStringLiteral("AboutWindow"), QStringLiteral("ErrorReportWindow"),
                                  QStringLiteral("AchievementsWindow"), QStringLiteral("UpdateCheckWindow"),
                                  QStringLiteral("UpdateNoticeWindow")};
        Windows windows;
        int index = 0;
        for (const auto &[name, make] : windows.Makers())
            QTest::newRow(name) << index++ << closing.contains(QString::fromLatin1(name));
    }
    void escape()
    {
        QFETCH(int, index);
        QFETCH(bool, closes);
        Windows windows;
        const std::unique_ptr<QWidget> window = windows.Makers().at(index).second();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A timer window is counting when the key comes.
        QTimer *countdown = nullptr;
        if (auto *regular = qobject_cast<RegularTimerWindow *>(window.get())) {
            regular->durationField->setText(QStringLiteral("60"));
            regular->StartClicked();
            countdown = regular->countdownTimer;
        } else if (auto *developer = qobject_cast<DeveloperTimerWindow *>(window.get())) {
            developer->durationField->setText(QStringLiteral("60"));
            developer->StartClicked();
            countdown = developer->countdownTimer;
        }
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(window->isVisible(), !closes);
        if (countdown) {
            QVERIFY(countdown->isActive());
            QVERIFY(QTest::qWaitFor([&] { return window->findChild<QProgressBar *>()->value() > 0; }, 3000));
        }
    }

    // From the keyboard alone: Tab visits every control a user can operate in the order of the layout and comes
    // back round, Shift+Tab the same way backwards; read-only boxes pass the key on. The first name is the
    // control that has the focus when the window opens.
    void tabOrder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("order");
        const auto names = [](std::initializer_list<const char *> utf8) {
            QStringList list;
            for (const char *name : utf8)
                list.append(QString::fromUtf8(name));
            return list;
        };
        const std::map<QString, std::pair<QString, QStringList>> expected{
            // The tiles row by row, as they are read and listed, then the announcement.
            {QStringLiteral("MainWindow"),
             {QStringLiteral("常规计时模式"), names({"常规计时模式", "开发者计时模式", "建议提出", "成就系统",
                                                     "检测更新系统", "关于：Kelvaro", "公告："})}},
            {QStringLiteral("AboutWindow"), {QStringLiteral("说明"), names({"说明"})}},
            {QStringLiteral("ErrorReportWindow"), {QStringLiteral("错误信息"), names({"错误信息"})}},
            // Nothing to operate: the window only shows, and Esc closes it.
            {QStringLiteral("AchievementsWindow"), {QString(), {}}},
            // The music button waits, disabled, for an end with music or a prompt.
            {QStringLiteral("RegularTimerWindow"),
             {QStringLiteral("当前时间"), names({"当前时间", "时间换算器", "定时时间", "提示语",
                                                 "播放音乐（目录下的music.mp3）", "开始计时", "暂停计时"})}},
            // The form on the left, then the log on the right. The four options are one stop, as an option group
            // is everywhere (its first option while none is chosen); the arrow keys move between them.
            {QStringLiteral("DeveloperTimerWindow"),
             {QStringLiteral("时钟"), names({"时钟", "计时时间", "计时结束后提示", "计时结束后命令", "时间换算器",
                                             "开始计时", "暂停计时", "关机", "命令日志"})}},
            {QStringLiteral("TimeConverterWindow"),
             {QStringLiteral("时间"), names({"时间", "原单位", "粘贴", "结果", "目标单位", "复制"})}},
            {QStringLiteral("SuggestionWindow"),
             {QStringLiteral("留言标题"),
              names({"留言标题", "您的名字", "电子邮件", "电话号码", "主页地址", "留言内容", "确定留言", "Fenwold"})}},
            // The code is typed first; the canvas before it draws a new one.
            {QStringLiteral("VerificationWindow"),
             {QStringLiteral("请输入验证码："), names({"验证码", "请输入验证码：", "验证"})}},
            {QStringLiteral("UpdateCheckWindow"), {QStringLiteral("检查更新"), names({"检查更新"})}},
            {QStringLiteral("UpdateNoticeWindow"),
             {QStringLiteral("更新详情："),
              QStringList{QStringLiteral("更新详情："), AnsiToQString("Fenwold " + Text(Config::forumAddress)),
                          QStringLiteral("下载更新")}}},
        };
        Windows windows;
        int index = 0;
        for (const auto &[name, make] : windows.Makers()) {
            const auto &[initial, order] = expected.at(QString::fromLatin1(name));
            QTest::newRow(name) << index++ << initial << order;
        }
    }
    void tabOrder()
    {
        QFETCH(int, index);
        QFETCH(QString, initial);
        QFETCH(QStringList, order);
        Windows windows;
        const std::unique_ptr<QWidget> window = windows.Makers().at(index).second();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const auto focused = [] {
            QWidget *widget = QApplication::focusWidget();
            return widget ? widget->accessibleName() : QString();
        };
        QCOMPARE(focused(), initial);
        if (order.isEmpty())
            return;

        // Round the whole chain twice, starting from wherever the window put the focus.
        const auto walk = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QStringList visited;
            for (qsizetype step = 0; step < 2 * order.size(); ++step) {
                QWidget *receiver = QApplication::focusWidget();
                if (!receiver)
                    break;
                QTest::keyClick(receiver, key, modifiers);
                visited.append(focused());
            }
            return visited;
        };
        const qsizetype start = order.indexOf(initial);
        QVERIFY(start >= 0);
        QStringList forwards;
        QStringList backwards;
        for (qsizetype step = 1; step <= 2 * order.size(); ++step) {
            forwards.append(order.at((start + step) % order.size()));
            backwards.append(order.at(((start - step) % order.size() + order.size()) % order.size()));
        }
        QCOMPARE(walk(Qt::Key_Tab, Qt::NoModifier), forwards);
        QCOMPARE(focused(), initial);
        QCOMPARE(walk(Qt::Key_Backtab, Qt::ShiftModifier), backwards);

        // Every control that takes the focus from Tab is in the list: none is left out of the order.
        QStringList reachable;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            auto *option = qobject_cast<QRadioButton *>(widget);
            if (option && option->group() && option->group()->buttons().constFirst() != option)
                continue;
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(window.get()) &&
                !widget->focusProxy())
                reachable.append(widget->accessibleName());
        }
        reachable.sort();
        order.sort();
        QCOMPARE(reachable, order);
    }

    // The report keeps its larger text, and all nine of its lines show without scrolling.
    void errorReportShowsEveryLine()
    {
        Windows windows;
        ErrorReportWindow window(windows.services, windows.state);
        window.OnCreate();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.reportBox->document()->lineCount(), 9);
        QVERIFY(window.reportBox->font().pixelSize() > QApplication::font().pixelSize());
        QCOMPARE(window.reportBox->verticalScrollBar()->maximum(), 0);
        QCOMPARE(window.reportBox->horizontalScrollBar()->maximum(), 0);
        // No line wraps either: nine lines, nine rows.
        const QFontMetrics metrics(window.reportBox->font());
        QVERIFY(window.reportBox->document()->size().height() < 10 * metrics.lineSpacing());
    }

    // Labels whose text the program changes are heard by that text; their role is their description.
    void screenReadersHearValues()
    {
        Windows windows;
        const auto heard = [](QWidget *widget, QAccessible::Text kind) {
            return QAccessible::queryAccessibleInterface(widget)->text(kind);
        };

        TimeConverterWindow converter(windows.services);
        converter.amountField->setText(QStringLiteral("90"));
        QVERIFY(!converter.formulaLabel->text().isEmpty());
        QCOMPARE(heard(converter.formulaLabel, QAccessible::Name), converter.formulaLabel->text());
        QCOMPARE(heard(converter.formulaLabel, QAccessible::Description), QStringLiteral("计算"));
        converter.amountField->setText(QStringLiteral("7"));
        QCOMPARE(heard(converter.formulaLabel, QAccessible::Name), converter.formulaLabel->text());

        UpdateNoticeWindow notice(windows.services, windows.state);
        notice.OnCreate();
        QCOMPARE(heard(notice.currentVersionLabel, QAccessible::Name), QStringLiteral("2.00"));
        QCOMPARE(heard(notice.currentVersionLabel, QAccessible::Description), QStringLiteral("当前版本"));
        QCOMPARE(heard(notice.latestVersionLabel, QAccessible::Name), QStringLiteral("2.10"));
        QCOMPARE(heard(notice.latestVersionLabel, QAccessible::Description), QStringLiteral("最新版本"));

        UpdateCheckWindow check(windows.services, windows.state);
        QCOMPARE(heard(check.versionLabel, QAccessible::Name), QStringLiteral("2.00"));
        QCOMPARE(heard(check.versionLabel, QAccessible::Description), QStringLiteral("版本"));
    }

    void qtTextsAreChinese()
    {
        // A real message box as the program shows it.
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *button : box->buttons())
                buttons.append(button->text());
            box->accept();
        });
        QtWindowServices services;
        services.ShowMessageBox(Ansi("主人，计时已开始！"), Ansi("提示"), BoxIcon::Information);
        QCOMPARE(buttons, QStringList{QStringLiteral("确定")});

        // The edit boxes' context menu: no English word, only the keys of its accelerators.
        QLineEdit field;
        field.setText(QStringLiteral("文字"));
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        const QRegularExpression accelerator(QStringLiteral("\\(&\\w\\)|\\t.*$"));
        int entries = 0;
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            ++entries;
            const QString shown = QString(action->text()).remove(accelerator);
            QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(action->text()));
        }
        QVERIFY(entries >= 5);
    }
};

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The look the program sets up for itself: its font and Qt's own texts in Chinese.
    SetUpApplication(application);
    TestEveryWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_everywindow.moc"

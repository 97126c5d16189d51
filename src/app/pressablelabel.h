#pragma once

#include <QAccessible>
#include <QLabel>

#include <functional>

// A picture or text that acts like a button: the left mouse button runs its action (on press or on release,
// as its window was made), and so do Space and Return once Tab has brought the keyboard to it. The mouse
// leaves the focus where it was; a mark around the label shows where the keyboard is.
class PressableLabel : public QLabel {
    Q_OBJECT
public:
    enum class MouseTrigger { Press, Release };

    // role: what screen readers call it (a button, a link); their press action runs the same action.
    explicit PressableLabel(QWidget *parent, MouseTrigger trigger = MouseTrigger::Press,
                            QAccessible::Role role = QAccessible::Button);

    std::function<void()> onActivated;

    QAccessible::Role AccessibleRole() const { return role; }
    // Runs the action, as a click does.
    void Activate();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void UnderlineText(bool underline);

    MouseTrigger trigger;
    QAccessible::Role role;
};

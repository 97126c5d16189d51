#pragma once

#include <QLineEdit>

// A one-line field for amounts: typing accepts only "0"-"9", "-" and "." (editing keys and pasting still
// work); on losing the keyboard focus its text is rewritten as the number it reads as, and 0 empties it.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberField(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

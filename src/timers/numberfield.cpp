#include "timers/numberfield.h"

#include "timers/timeconvert.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

bool IsAllowed(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

} // namespace

NumberField::NumberField(QWidget *parent) : QLineEdit(parent) {}

void NumberField::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Shortcuts such as Ctrl+V carry control characters and go through; other printable characters are dropped.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        for (QChar c : typed) {
            if (!IsAllowed(c)) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void NumberField::inputMethodEvent(QInputMethodEvent *event)
{
    // An input method commits whole strings; keep only the allowed characters of them.
    QString kept;
    for (QChar c : event->commitString())
        if (IsAllowed(c))
            kept += c;
    if (kept == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu borrows the focus for a moment; the user is still editing.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    const double value = NumberFromText(QStringToAnsi(text()));
    setText(value == 0.0 ? QString() : AnsiToQString(NumberToText(value)));
}

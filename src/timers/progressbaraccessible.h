#pragma once

#include <QAccessibleWidget>

class QProgressBar;

// What screen readers get of a progress bar: its position as the value, and its text as the value's text,
// also when the bar draws no text (Qt's own gives only the number then). The text is the description too,
// unless the bar has one of its own: the Linux accessibility bus carries no value text, only numbers.
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(QProgressBar *bar);

    // Makes every progress bar of the program answer so; once is enough.
    static void Install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    QProgressBar *Bar() const;
};

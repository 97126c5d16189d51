/*
 * Builds the time converter inside one group box: an amount field and source unit list on top, the
 * formula in the middle, and the result field and target unit list below. Any edit of the amount
 * or change of either unit runs Recompute, which reads the amount, converts it with ConvertTime,
 * and writes both the formula and the formatted result. The paste and copy buttons move text
 * between the clipboard and the two number fields.
 */
#include "timers/timeconverterwindow.h"

#include "app/controls.h"
#include "app/windowservices.h"
#include "timers/numberfield.h"
#include "timers/timeconvert.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Both lists add the units in UnitIndex order, so a list's current index can be passed straight to
// ConvertTime as a unit.
QComboBox *UnitList(int selected, const char *role, QRect geometry, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    for (const char *unit : {"秒", "分", "时", "日"})
        list->addItem(AnsiToQString(Ansi(unit)));
    list->setEditable(false);
    list->setCurrentIndex(selected);
    list->setGeometry(geometry);
    list->setAccessibleName(AnsiToQString(Ansi(role)));
    return list;
}

} // namespace

TimeConverterWindow::TimeConverterWindow(WindowServices &services, QWidget *parent)
    : ProgramWindow(services, Ansi("时间换算器"), 278, 150, parent)
{
    group = new QGroupBox(this);
    group->setGeometry(8, 8, 256, 100);
    group->setAccessibleName(AnsiToQString(Ansi("时间换算")));
    amountCaption = MakeLabel(Ansi("时间:"), {8, 16, 32, 20}, group, {.transparent = false});
    amountField = MakeField<NumberField>(Ansi("时间"), {48, 16, 104, 20}, group);
    // The source starts at days and the target (below) at minutes.
    sourceUnit = UnitList(UnitDays, "原单位", {154, 16, 40, 20}, group);
    pasteButton = MakeButton(Ansi("粘贴"), {200, 16, 48, 20}, group);
    formulaCaption = MakeLabel(Ansi("计算:"), {8, 40, 32, 20}, group, {.transparent = false});
    formulaLabel = MakeValueLabel(Ansi("计算"), Text(), {48, 40, 200, 20}, group, {.transparent = false});
    resultCaption = MakeLabel(Ansi("结果:"), {8, 64, 32, 20}, group, {.transparent = false});
    resultField = MakeField<NumberField>(Ansi("结果"), {48, 64, 104, 20}, group);
    targetUnit = UnitList(UnitMinutes, "目标单位", {154, 64, 40, 20}, group);
    copyButton = MakeButton(Ansi("复制"), {200, 64, 48, 20}, group);

    // textChanged also fires for setText from code, so pasting or setting the amount
    // programmatically recomputes too.
    connect(amountField, &QLineEdit::textChanged, this, &TimeConverterWindow::Recompute);
    connect(sourceUnit, &QComboBox::currentIndexChanged, this, &TimeConverterWindow::Recompute);
    connect(targetUnit, &QComboBox::currentIndexChanged, this, &TimeConverterWindow::Recompute);
    connect(pasteButton, &QPushButton::clicked, this, &TimeConverterWindow::PasteClicked);
    connect(copyButton, &QPushButton::clicked, this, &TimeConverterWindow::CopyClicked);
}

void TimeConverterWindow::Recompute()
{
    const Text amountText = QStringToAnsi(amountField->text());
    // An empty amount leaves the previous formula and result on screen; text holding no number
    // still converts, read as 0.
    if (amountText.isEmpty())
        return;
    Text formula;
    const double converted =
        ConvertTime(NumberFromText(amountText), sourceUnit->currentIndex(), targetUnit->currentIndex(), &formula);
    formulaLabel->setText(AnsiToQString(formula));
    resultField->setText(AnsiToQString(NumberToText(converted)));
}

void TimeConverterWindow::PasteClicked()
{
    amountField->setText(services.ClipboardText());
    // Pasting the text already shown changes nothing in the field, yet the result is recomputed.
    Recompute();
}

void TimeConverterWindow::CopyClicked()
{
    const QString result = resultField->text();
    // Before any conversion the result is empty and nothing is put on the clipboard.
    if (result.isEmpty())
        return;
    // The confirmation box appears only when the clipboard accepted the text.
    if (services.PutClipboardText(result))
        services.ShowMessageBox(Ansi("已复制!"), Ansi("提示"), BoxIcon::Information);
}

/*
 * Declares the converter window, whose constructor builds the controls and connects them to the
 * three handlers; the controls are public members that tests set and read directly.
 */
#pragma once

#include "app/programwindow.h"

class NumberField;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// Converts an amount between seconds, minutes, hours and days and shows the factor applied.
class TimeConverterWindow : public ProgramWindow {
    Q_OBJECT
public:
    TimeConverterWindow(WindowServices &services, QWidget *parent = nullptr);

    // Handlers.
    void Recompute();
    void PasteClicked();
    void CopyClicked();

    QGroupBox *group = nullptr;
    QLabel *amountCaption = nullptr;
    NumberField *amountField = nullptr;
    QComboBox *sourceUnit = nullptr;
    QPushButton *pasteButton = nullptr;
    QLabel *formulaCaption = nullptr;
    QLabel *formulaLabel = nullptr;
    QLabel *resultCaption = nullptr;
    NumberField *resultField = nullptr;
    QComboBox *targetUnit = nullptr;
    QPushButton *copyButton = nullptr;
};

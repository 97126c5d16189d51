#pragma once

#include "app/programwindow.h"

class QLabel;
class QPlainTextEdit;

// The description's four lines, CR LF between them; the last one ends with the forum's address.
Text AboutDescriptionText();

// Who made the program and where to report problems. It has no handlers of its own.
class AboutWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit AboutWindow(WindowServices &services, QWidget *parent = nullptr);

    QLabel *headingLabel = nullptr;
    QPlainTextEdit *descriptionBox = nullptr;
};

#pragma once

#include "app/programwindow.h"
#include "suggest/ftpupload.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct ProgramState;
struct SuggestionFields;

// The guest-book form: uploads the message to the suggestion FTP account, or opens the forum.
class SuggestionWindow : public ProgramWindow {
    Q_OBJECT
public:
    SuggestionWindow(WindowServices &services, ProgramState &state, QWidget *parent = nullptr);

    void SubmitClicked();
    void ForumClicked();
    // The six boxes as the record takes them.
    SuggestionFields Fields() const;

    // Where the upload goes: this build's configured account unless changed.
    FtpTarget ftpTarget;

    QLabel *captionsLabel = nullptr;
    QLineEdit *titleBox = nullptr;
    QLineEdit *nameBox = nullptr;
    QLineEdit *emailBox = nullptr;
    QLineEdit *phoneBox = nullptr;
    QLineEdit *homepageBox = nullptr;
    QPlainTextEdit *contentBox = nullptr;
    QPushButton *submitButton = nullptr;
    QPushButton *forumButton = nullptr;

private:
    ProgramState &state;
};

#pragma once

#include "app/programwindow.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
struct ProgramState;

// Details of a newer version, the forum link and the download button.
class UpdateNoticeWindow : public ProgramWindow {
    Q_OBJECT
public:
    UpdateNoticeWindow(WindowServices &services, ProgramState &state, QWidget *parent = nullptr);

    // Fills the versions and the details from the program-wide texts of the last check.
    void OnCreate() override;
    // Opens the forum thread; the window stays open.
    void ForumLinkPressed();
    // Opens the link of the document read last, when it is a web address; the window stays open.
    void DownloadClicked();

    QLabel *currentCaptionLabel = nullptr;
    QLabel *currentVersionLabel = nullptr; // 标签_当前版本号
    QLabel *latestCaptionLabel = nullptr;
    QLabel *latestVersionLabel = nullptr; // 标签_最新版本号
    QLabel *detailsCaptionLabel = nullptr;
    QPlainTextEdit *detailsBox = nullptr; // 编辑框_更新内容
    QToolBar *toolStrip = nullptr;
    QLabel *forumLinkLabel = nullptr;
    QPushButton *downloadButton = nullptr; // 按钮_下载更新

private:
    ProgramState &state;
};

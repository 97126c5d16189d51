#include "platform/desktopnotice.h"

// This system has no notification service that the program knows of.
struct DesktopNotice::Sent {};

DesktopNotice::DesktopNotice(QObject *parent) : QObject(parent) {}
DesktopNotice::~DesktopNotice() = default;
void DesktopNotice::Show(const QString &, const QString &) {}
void DesktopNotice::Withdraw() {}
void DesktopNotice::Listen() {}

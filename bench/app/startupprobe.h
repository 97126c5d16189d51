#pragma once

class QWidget;

// Once the window has first been painted, prints "shown <monotonic clock in ns> <resident memory in kB>" and
// ends the event loop.
void ReportWhenShown(QWidget &window);
// Prints the same line at once (from the next loop turn) and ends the event loop.
void ReportNow();

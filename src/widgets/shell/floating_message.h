#pragma once

#include <QString>

#include <chrono>

class QWidget;

namespace widgets {

// Shows a short message floating at the bottom of the widget's window; a new message
// replaces the one shown. Clicks pass through it to the controls below, and dismiss it.
void showFloatingMessage(QWidget *place, const QString &text,
                         std::chrono::milliseconds shown = std::chrono::seconds(4));

// The text of the message shown in the widget's window, or empty.
QString currentFloatingMessage(const QWidget *place);

}  // namespace widgets

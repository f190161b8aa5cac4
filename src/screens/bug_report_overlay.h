#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace screens {

// Floats the bug-report button above the wrapped content; for now only holds it.
class BugReportOverlay : public QWidget {
 public:
  explicit BugReportOverlay(QWidget *child, QWidget *parent = nullptr)
      : QWidget(parent), child_(child) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
  }

  QWidget *child() const { return child_; }

 private:
  QWidget *child_;
};

}  // namespace screens

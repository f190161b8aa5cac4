/*
 * Builds a page from an app bar and a centred label, and fills both from one callback. The
 * callback is kept, not its result, and runs again when the page is shown or the language changes.
 * A derived class supplies its wording this way and need not handle those events itself.
 */
#pragma once

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include "l10n/app_localizations.h"
#include "widgets/app_bar.h"
#include "widgets/settings_action.h"

namespace screens {

// A page with an app bar and a line of text, both from the catalog; stands in for a
// screen still to come.
class PlaceholderPage : public QWidget {
 public:
  using Texts = std::function<std::pair<QString, QString>(const AppLocalizations &)>;

  explicit PlaceholderPage(Texts texts, bool settingsAction = true, QWidget *parent = nullptr)
      : QWidget(parent),
        texts_(std::move(texts)),
        bar_(new widgets::AppBar(this)),
        body_(new QLabel(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
    body_->setAlignment(Qt::AlignCenter);
    body_->setWordWrap(true);
    layout->addWidget(body_, 1);
    // The action is created as a child of the bar, so Qt's parent ownership deletes it.
    if (settingsAction) bar_->addTrailing(new widgets::SettingsAction(false, bar_));
  }

  widgets::AppBar *bar() const { return bar_; }
  QString bodyText() const { return body_->text(); }

 protected:
  void showEvent(QShowEvent *event) override {
    // A page built without a parent may find no catalog yet, so the texts are set on showing,
    // before the base class handles the event.
    retranslate();
    QWidget::showEvent(event);
  }
  void changeEvent(QEvent *event) override {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
  }

 private:
  void retranslate() {
    const AppLocalizations *catalog = AppLocalizations::of(this);
    // Without a catalog the earlier texts stay in place.
    if (catalog == nullptr) return;
    const auto [title, body] = texts_(*catalog);
    bar_->setTitle(title);
    body_->setText(body);
  }

  Texts texts_;
  widgets::AppBar *bar_;
  QLabel *body_;
};

}  // namespace screens

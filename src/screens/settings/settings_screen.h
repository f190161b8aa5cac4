#pragma once

#include <QLocale>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppLocalizations;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace models {
class AppSettings;
struct AppSettingsFields;
}  // namespace models

namespace widgets {
class AppBar;
}

namespace screens {

namespace detail {

using Text = QString (AppLocalizations::*)() const;

// A setting with a title, a subtitle and a switch; toggling calls `set`.
class SwitchRow : public QWidget {
  Q_OBJECT
 public:
  SwitchRow(const QString &key, Text title, Text subtitle, std::function<void(bool)> set,
            QWidget *parent = nullptr);
  void retranslate(const AppLocalizations &catalog);
  void setValue(bool on);
  // Inoperable and drawn at 0.4 opacity while disabled.
  void setOperable(bool operable);
  QCheckBox *toggle() const { return toggle_; }

 private:
  Text titleText_;
  Text subtitleText_;
  QLabel *title_;
  QLabel *subtitle_;
  QCheckBox *toggle_;
};

// A single-choice setting: title, subtitle and a sideways-scrolling row of exclusive
// segments, one per value in order; choosing one calls `set` with its position.
class SegmentedSetting : public QWidget {
  Q_OBJECT
 public:
  SegmentedSetting(const QString &key, Text title, Text subtitle, std::vector<Text> segments,
                   std::function<void(int)> set, QWidget *parent = nullptr);
  void retranslate(const AppLocalizations &catalog);
  void setCurrent(int position);
  int current() const;
  QAbstractButton *segment(int position) const;
  int count() const { return static_cast<int>(segmentTexts_.size()); }
  // Draws the chosen segment filled, in the current scheme.
  void restyle();
  // The space on either side of a segment's text; less where the row is narrow.
  int padding() const { return padding_; }

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  // The segments at their full spacing, else as close as needed for all of them to show.
  void fitSegments();

  Text titleText_;
  Text subtitleText_;
  std::vector<Text> segmentTexts_;
  QLabel *title_;
  QLabel *subtitle_;
  QButtonGroup *group_;
  QScrollArea *area_ = nullptr;
  int padding_ = 14;
};

// One interface language, named in itself.
class LanguageButton : public QToolButton {
  Q_OBJECT
 public:
  explicit LanguageButton(const QLocale &locale, QWidget *parent = nullptr);
  const QLocale &locale() const { return locale_; }
  QString code() const;
  void setActive(bool active, const QColor &base);
  bool active() const { return isChecked(); }
  // The space on either side of the name; less where the bar is narrow.
  void setPadding(int pixels);
  int padding() const { return padding_; }

 private:
  void restyle();

  QLocale locale_;
  QColor color_;
  int padding_ = 10;
};

// The device button and one button per catalog language, in a sideways-scrolling strip
// drawn as the app bar's lower edge.
class LanguageBar : public QToolBar {
  Q_OBJECT
 public:
  explicit LanguageBar(QWidget *parent = nullptr);
  // `active` is the language of the catalog in effect; `followsDevice` whether the
  // setting is unset.
  void present(const QString &active, bool followsDevice, const AppLocalizations &catalog);
  QToolButton *deviceButton() const { return device_; }
  const std::vector<LanguageButton *> &languageButtons() const { return buttons_; }

 signals:
  // Nothing for the device's language.
  void chosen(const std::optional<QString> &code);

 protected:
  bool event(QEvent *event) override;

 private:
  void fitNames();

  QToolButton *device_;
  QScrollArea *area_ = nullptr;
  QWidget *strip_ = nullptr;
  std::vector<LanguageButton *> buttons_;
};

}  // namespace detail

// The page where the player changes the settings; every change takes effect at once
// through the setting's setter. It keeps no state: all it shows is read from the settings.
class SettingsScreen : public QWidget {
  Q_OBJECT

 public:
  // `fromHelp`: opened from the help screen, to which its help button returns.
  explicit SettingsScreen(bool fromHelp = false, QWidget *parent = nullptr);

  bool fromHelp() const { return fromHelp_; }
  widgets::AppBar *appBar() const { return bar_; }
  QAbstractButton *helpButton() const { return help_; }
  detail::LanguageBar *languageBar() const { return languages_; }
  // The row of a setting by its file key ("soundEffects", "colorScheme", ...), or null.
  detail::SwitchRow *switchRow(const QString &key) const;
  detail::SegmentedSetting *choiceRow(const QString &key) const;
  QLabel *footer() const { return footer_; }

 protected:
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  models::AppSettings *settings();
  void bind();
  void refresh();
  void retranslate();
  void openHelp();

  bool fromHelp_;
  models::AppSettings *bound_ = nullptr;
  widgets::AppBar *bar_;
  QAbstractButton *help_;
  detail::LanguageBar *languages_;
  std::vector<detail::SwitchRow *> switches_;
  std::vector<detail::SegmentedSetting *> choices_;
  QWidget *tabletRows_;
  QLabel *footer_;
};

}  // namespace screens

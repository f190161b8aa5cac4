#include "screens/shell/grivelle_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "import/text_format_detector.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/localization_scope.h"
#include "l10n/qt_gaps.h"
#include "screens/bug_report/bug_report_overlay.h"
#include "screens/game/game_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/sharing/import_screen.h"
#include "screens/shell/album_navigator.h"
#include "screens/shell/layout_host.h"
#include "screens/shell/phone_shell.h"
#include "screens/shell/split_view_shell.h"
#include "theme/app_theme.h"
#include "util/failure_message.h"
#include "util/puzzle_labels.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/page_stack.h"
#include "widgets/shell/settings_action.h"

namespace screens {

namespace {

constexpr int kFadeMs = 200;
constexpr int kFrameMs = 16;
// A disabled check box's outline against the window, with a little room for rounding.
constexpr double kDisabledBox = 3.3;

// Fusion, with the boxes of check boxes and radio buttons outlined so that they read on
// the page: Fusion draws them in the window colour barely darkened.
class AppStyle : public QProxyStyle {
 public:
  AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (button == nullptr ||
        (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    // The outline Fusion takes from the window colour (darker by 140, lighter by 110): a
    // window colour that yields seven tenths of the text over the window. A disabled box
    // keeps the least share of the text that still stands out from the window at 3:1.
    const QColor window = button->palette.color(QPalette::Window);
    const QColor text = button->palette.color(QPalette::Active, QPalette::WindowText);
    const auto blend = [&](float share) {
      share *= text.alphaF();
      return QColor::fromRgbF(text.redF() * share + window.redF() * (1 - share),
                              text.greenF() * share + window.greenF() * (1 - share),
                              text.blueF() * share + window.blueF() * (1 - share));
    };
    float share = 0.7f;
    if (!(option->state & State_Enabled)) {
      share = 0.2f;
      while (share < 0.7f && theme::contrastRatio(blend(share), window) < kDisabledBox)
        share += 0.02f;
    }
    const QColor outline = blend(share);
    QStyleOptionButton copy(*button);
    copy.palette.setColor(
        QPalette::Window,
        QColor::fromHsvF(std::max(0.0f, outline.hsvHueF()), outline.hsvSaturationF(),
                         std::min(1.0f, outline.valueF() * 1.4f / 1.1f)));
    QProxyStyle::drawPrimitive(element, &copy, painter, widget);
  }
};

// The root page stack's pages above the first that would lose work: an import page with
// text the player put in, the hand-entry grid with clues or regions, or any other page that
// says so.
bool workWouldBeLost(const widgets::PageStack &stack) {
  for (int i = 1; i < stack.depth(); ++i) {
    QWidget *page = stack.widget(i);
    if (auto *guard = dynamic_cast<widgets::PageCloseGuard *>(page);
        guard != nullptr && guard->hasUnsavedWork()) {
      return true;
    }
  }
  return false;
}

}  // namespace

GrivelleApp::GrivelleApp(widgets::AppScope::Options options, QWidget *parent)
    : QWidget(parent), scope_(new widgets::AppScope(this, std::move(options))) {
  setMinimumSize(kMinimumWindow);
  scope_->setSettingsPage([](bool fromHelp) -> QWidget * { return new SettingsScreen(fromHelp); });
  // Once: the application's style sheet hides the style behind its own, and a style set
  // again would polish every widget anew.
  static QPointer<QStyle> style;
  if (style.isNull()) {
    style = new AppStyle;
    QApplication::setStyle(style);
  }
  applyLanguage();
  root_ = new widgets::PageStack;
  host_ = new LayoutHost(*scope_);
  root_->push(host_, QStringLiteral("root"));
  overlay_ = new BugReportOverlay(root_, this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(overlay_);
  // The palette and style sheet go in before the widgets hear of a new scheme, so the
  // colours they set over them last.
  installTheme();
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::installing, this,
          &GrivelleApp::installTheme);
  connect(&scope_->settings(), &models::AppSettings::changed, this, &GrivelleApp::applySettings);
  connect(&scope_->settings(), &models::AppSettings::saveFailed, this,
          [this](const models::FileResult &result) {
            if (const AppLocalizations *catalog = AppLocalizations::of(this))
              widgets::showFloatingMessage(
                  this, catalog->settingsNotSaved(util::failureMessage(*catalog, result.kind)));
          });
  for (const QKeySequence &keys : {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)}) {
    auto *shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, [this] { back(); });
  }
}

GrivelleApp::~GrivelleApp() {
  // The pages go first: they still talk to the app-wide objects as they close.
  delete overlay_;
  scope_->dispose();
}

bool GrivelleApp::back() {
  if (root_->depth() > 1) return root_->pop();
  QWidget *shown = host_->shown();
  AlbumNavigator *navigator = nullptr;
  if (auto *phone = dynamic_cast<PhoneShell *>(shown)) navigator = phone->navigator();
  if (auto *split = dynamic_cast<SplitViewShell *>(shown)) navigator = split->navigator();
  return navigator != nullptr && navigator->back();
}

void GrivelleApp::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::BackButton && back()) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

QRect firstWindowRect(const QRect &available, const QSize &frame) {
  const QSize room = (available.size() - frame).expandedTo(kMinimumWindow);
  QRect shown(QPoint(), kFirstWindow.boundedTo(room));
  shown.moveCenter(available.center());
  // The frame's top and left edges stay on the screen: its sides share the width, the title
  // takes the rest of the height.
  const QPoint frameTopLeft(frame.width() / 2, frame.height() - frame.width() / 2);
  const QPoint least = available.topLeft() + frameTopLeft;
  shown.moveTopLeft(
      QPoint(std::max(shown.left(), least.x()), std::max(shown.top(), least.y())));
  return shown;
}

namespace {

// What a desktop's frame usually adds before the window manager tells: borders and a title.
constexpr QSize kFrameGuess{16, 48};

}  // namespace

void GrivelleApp::placeWindow() {
  const QByteArray kept = scope_->desktop().windowGeometry();
  if (!kept.isEmpty() && restoreGeometry(kept)) return;
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    resize(kFirstWindow);
    return;
  }
  setGeometry(firstWindowRect(screen->availableGeometry(), kFrameGuess));
  fitFrame_ = true;
}

void GrivelleApp::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (fitFrame_) QTimer::singleShot(0, this, &GrivelleApp::fitFrameToScreen);
}

void GrivelleApp::fitFrameToScreen() {
  fitFrame_ = false;
  const QScreen *shownOn = screen();
  if (shownOn == nullptr) return;
  const QRect available = shownOn->availableGeometry();
  const QRect outer = frameGeometry();
  if (available.contains(outer)) return;
  const QSize frame = outer.size() - size();
  setGeometry(firstWindowRect(available, frame));
}

void GrivelleApp::closeEvent(QCloseEvent *event) {
  // The open game's screen has tried to store the game by now (it watches the window).
  bool unsaved = false;
  for (const GameScreen *game : findChildren<GameScreen *>())
    unsaved = unsaved || game->lastSaveFailed();
  const AppLocalizations *catalog = AppLocalizations::of(this);
  if (!unsaved || closeAnyway_ || catalog == nullptr) {
    scope_->desktop().setWindowGeometry(saveGeometry());
    QWidget::closeEvent(event);
    return;
  }
  event->ignore();
  if (closeQuestion_) return;
  auto *question = new QMessageBox(QMessageBox::Warning, catalog->appTitle(),
                                   catalog->closeUnsavedQuestion(), QMessageBox::NoButton, this);
  question->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton *keep = question->addButton(catalog->closeKeepOpen(), QMessageBox::RejectRole);
  QPushButton *close = question->addButton(catalog->closeAnyway(), QMessageBox::DestructiveRole);
  question->setDefaultButton(keep);
  connect(question, &QMessageBox::finished, this, [this, question, close] {
    if (question->clickedButton() != close) return;
    closeAnyway_ = true;
    QTimer::singleShot(0, this, [this] { this->close(); });
  });
  closeQuestion_ = question;
  question->open();
}

void GrivelleApp::closeAnyway() {
  closeAnyway_ = true;
  if (closeQuestion_) closeQuestion_->close();
  close();
}

bool GrivelleApp::rootReady() const {
  return isVisible() && windowHandle() != nullptr && windowHandle()->isExposed();
}

void GrivelleApp::handleIncomingUri(const QString &link, int retries) {
  ++linkTries_;
  const bool reads = import::TextFormatDetector().parse(link).has_value();
  const std::optional<QString> incomplete =
      reads ? std::nullopt : import::TextFormatDetector::incompleteFormat(link);
  if (!reads && !incomplete) return;
  if (rootReady()) {
    if (reads) {
      openLink(link);
    } else if (const AppLocalizations *catalog = AppLocalizations::of(this)) {
      // The pages stay as they are: a cut-off link brings nothing to open.
      widgets::showFloatingMessage(
          this, catalog->importIncomplete(util::importFormatLabel(*catalog, *incomplete)));
      raise();
      activateWindow();
    }
    return;
  }
  if (retries <= 0) return;
  QTimer::singleShot(kFrameMs, this,
                     [this, link, retries] { handleIncomingUri(link, retries - 1); });
}

void GrivelleApp::openLink(const QString &text) {
  auto open = [this, text] {
    root_->popToFirst();
    root_->push(new ImportScreen(text), QStringLiteral("import"));
    raise();
    activateWindow();
  };
  if (!workWouldBeLost(*root_)) {
    open();
    return;
  }
  if (question_) question_->deleteLater();
  const AppLocalizations *catalog = AppLocalizations::of(this);
  auto *question = new QMessageBox(QMessageBox::Question, catalog->appTitle(),
                                   catalog->linkDiscardWorkQuestion(), QMessageBox::NoButton, this);
  question->setAttribute(Qt::WA_DeleteOnClose);
  question->addButton(catalog->gameCancel(), QMessageBox::RejectRole);
  QPushButton *accept = question->addButton(catalog->importOpenPuzzle(), QMessageBox::AcceptRole);
  connect(question, &QMessageBox::finished, this, [question, accept, open] {
    if (question->clickedButton() == accept) open();
  });
  question_ = question;
  question->open();
}

void GrivelleApp::applySettings() {
  const QString scheme = QString::fromLatin1(name(scope_->settings().values().colorScheme));
  if (scheme != QLatin1String(theme::AppTheme::scheme().name.data(),
                              static_cast<qsizetype>(theme::AppTheme::scheme().name.size()))) {
    // The old look is taken before anything repaints in the new one.
    QLabel *before = isVisible() ? crossFadeCover() : nullptr;
    if (theme::AppTheme::select(scheme)) scope_->thumbnails().clearAll();
    if (before != nullptr) fadeOut(before);
  }
  applyLanguage();
}

QLabel *GrivelleApp::crossFadeCover() {
  auto *before = new QLabel(this);
  before->setObjectName(QStringLiteral("themeCrossFade"));
  before->setPixmap(grab());
  before->setGeometry(rect());
  before->setAttribute(Qt::WA_TransparentForMouseEvents);
  before->show();
  before->raise();
  return before;
}

void GrivelleApp::installTheme() {
  const theme::ToolkitTheme toolkit = theme::AppTheme::theme();
  QApplication::setPalette(toolkit.palette);
  qApp->setStyleSheet(toolkit.styleSheet);
}

void GrivelleApp::fadeOut(QLabel *before) {
  auto *fade = new QGraphicsOpacityEffect(before);
  before->setGraphicsEffect(fade);
  auto *animation = new QPropertyAnimation(fade, "opacity", before);
  animation->setDuration(kFadeMs);
  animation->setStartValue(1.0);
  animation->setEndValue(0.0);
  connect(animation, &QPropertyAnimation::finished, before, &QObject::deleteLater);
  animation->start();
}

void GrivelleApp::applyLanguage() {
  const std::optional<QString> &chosen = scope_->settings().values().language;
  QLocale locale = chosen ? QLocale(*chosen) : QLocale::system();
  // A language outside the catalog's falls back to English.
  if (!appLocalizationsDelegate.isSupported(locale)) locale = QLocale(QLocale::English);
  std::shared_ptr<const AppLocalizations> catalog = lookupAppLocalizations(locale);
  if (catalog->localeName == language_) return;
  const bool first = language_.isEmpty();
  language_ = catalog->localeName;
  LocalizationScope::install(this, catalog);
  setWindowTitle(catalog->appTitle());
  if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
  qtTranslator_ = std::make_unique<QTranslator>();
  if (qtTranslator_->load(QLocale(language_), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qtTranslator_.get());
  } else {
    qtTranslator_.reset();
  }
  if (gapsTranslator_) QCoreApplication::removeTranslator(gapsTranslator_.get());
  gapsTranslator_ = std::make_unique<l10n::QtGapsTranslator>(language_);
  QCoreApplication::installTranslator(gapsTranslator_.get());
  if (first) return;
  // Also when Qt has no translation of its own to install: the pages read the new catalog.
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(this, &change);
  for (QWidget *child : findChildren<QWidget *>()) QCoreApplication::sendEvent(child, &change);
}

}  // namespace screens

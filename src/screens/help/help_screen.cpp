/*
 * Shows help pages in a text browser, keeps the trail of visited pages and animates the screen's
 * opening and closing. A clicked link reaches followLink, which passes page names to loadPage; the
 * text is read off the thread, filtered for the map type and stored, and showState then puts it on
 * screen. Loading, failure and finished text are kept in members that showState reads, so a change
 * to them shows only after it is called. The turn is a separate child widget laid over the page
 * stack, so the stack can change beneath it.
 */
#include "screens/help/help_screen.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "l10n/app_localizations.h"
#include "screens/help/help_page.h"
#include "theme/app_theme.h"
#include "util/off_thread.h"
#include "widgets/common/app_icons.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/settings_action.h"

namespace screens {

namespace detail {

HelpBrowser::HelpBrowser(QWidget *parent) : QTextBrowser(parent) {
  // With this off, a click only emits anchorClicked, and the screen decides where the link leads.
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

// Centres the text by widening both side margins. A viewport of 1020 gives side = (1020 - 820) / 2
// = 100 and margins of 116, while one of 600 gives side = 0 and the plain 16. New HTML starts with
// fresh frame margins, so this must run again after each setHtml.
void HelpBrowser::fitColumn() {
  constexpr int kMargin = 16;
  constexpr int kMostTextWidth = 820;
  const int side = std::max(0, (viewport()->width() - kMostTextWidth) / 2);
  QTextFrame *root = document()->rootFrame();
  QTextFrameFormat format = root->frameFormat();
  // Setting the frame format lays the document out again, which can itself cause a resize, so an
  // unchanged margin ends here.
  if (qRound(format.leftMargin()) == kMargin + side) return;
  format.setLeftMargin(kMargin + side);
  format.setRightMargin(kMargin + side);
  root->setFrameFormat(format);
}

void HelpBrowser::resizeEvent(QResizeEvent *event) {
  QTextBrowser::resizeEvent(event);
  fitColumn();
}

void HelpBrowser::setAssets(platform::AssetStore assets, QString languageCode) {
  assets_ = std::move(assets);
  languageCode_ = std::move(languageCode);
}

// Serves images and other resources a page refers to, with the same preference for a translated
// asset as the page text. An empty variant means the resource is refused or cannot be read.
QVariant HelpBrowser::loadResource(int /*type*/, const QUrl &name) {
  // Only plain relative names inside the help folder; nothing from the network.
  if (!name.scheme().isEmpty() || !name.host().isEmpty()) return {};
  const QString relative = name.path();
  if (relative.isEmpty() || relative.startsWith(u'/')) return {};
  QString path = helpAssetPath(relative);
  const QString translated = helpAssetPath(relative, languageCode_);
  if (languageCode_ != u"en" && assets_.has(translated)) path = translated;
  // The check is made on the finished path, so it covers the English and the translated choice
  // alike.
  if (!platform::AssetStore::isSafePath(path)) return {};
  const auto bytes = assets_.read(path);
  if (!bytes) return {};
  return *bytes;
}

FlipRoute::FlipRoute(QWidget *cover, QWidget *page, bool opening, std::function<void()> done)
    : QWidget(cover),
      source_(page),
      animation_(new QVariantAnimation(this)),
      value_(opening ? 0.0 : 1.0) {
  setGeometry(cover->rect());
  // When closing, the page is about to leave the stack, so its picture is taken now. When opening,
  // picture() takes it later, once the page has had time to be laid out.
  if (!opening && page != nullptr) page_ = page->grab();
  animation_->setDuration(kDurationMs);
  animation_->setStartValue(opening ? 0.0 : 1.0);
  animation_->setEndValue(opening ? 1.0 : 0.0);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    value_ = v.toDouble();
    update();
  });
  connect(animation_, &QVariantAnimation::finished, this, [this, done = std::move(done)] {
    hide();
    // deleteLater only queues the deletion, so the callback after it still runs while this object
    // exists.
    deleteLater();
    if (done) done();
  });
  show();
  raise();
  animation_->start();
}

// Grabs the page once and keeps the picture. source_ turns null if the page is destroyed first,
// and then the picture stays empty.
const QPixmap &FlipRoute::picture() const {
  if (page_.isNull() && source_ != nullptr) page_ = source_->grab();
  return page_;
}

// The easing is slow at both ends: t = 0.25 gives 4 * 0.25^3 = 0.0625 of the half turn, about
// 0.196 radians, and t = 0.5 gives exactly a quarter turn.
double FlipRoute::angleAt(double t) {
  return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t) * std::numbers::pi;
}

QTransform FlipRoute::turn(double angle, QSizeF size) {
  // The 4x4 perspective with 0.0008 in row 3, column 2, turned about the y axis, applied to
  // the plane z = 0 and projected.
  constexpr double kPerspective = 0.0008;
  // The third entry makes the divisor depend on x, so one side grows as the other shrinks. At an
  // angle of pi/3, a point 500 right of the centre lands at 250 / 0.654, about 382, and one 500
  // left of it at 250 / 1.346, about 186.
  const QTransform projected(std::cos(angle), 0, -kPerspective * std::sin(angle), 0, 1, 0, 0, 0, 1);
  const double cx = size.width() / 2.0;
  const double cy = size.height() / 2.0;
  // QTransform products apply from left to right: the centre moves to the origin, the turn happens
  // there, and the centre moves back.
  return QTransform::fromTranslate(-cx, -cy) * projected * QTransform::fromTranslate(cx, cy);
}

void FlipRoute::paintFrame(QPainter &painter, double t) const {
  const QSizeF size = this->size();
  painter.fillRect(QRectF(QPointF(0, 0), size), theme::AppTheme::groupBorder());
  const double a = angleAt(t);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  if (a < std::numbers::pi / 2) {
    painter.setTransform(turn(a, size), true);
    painter.fillRect(QRectF(QPointF(0, 0), size), theme::AppTheme::bg());
  } else {
    // Past the quarter turn the card would show its back, mirrored. Taking off pi makes the page
    // run from -pi/2 to 0, so it ends flat and the right way round.
    painter.setTransform(turn(a - std::numbers::pi, size), true);
    const QPixmap &page = picture();
    // The source rectangle is in the pixmap's own pixels, so a picture grabbed at a higher pixel
    // density is scaled to the widget's size.
    painter.drawPixmap(QRectF(QPointF(0, 0), size), page, QRectF(page.rect()));
  }
}

QImage FlipRoute::frame(double t) const {
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // The image starts with undefined pixels; paintFrame covers all of them with its background
  // fill.
  paintFrame(painter, t);
  return image;
}

void FlipRoute::paintEvent(QPaintEvent * /*event*/) {
  QPainter painter(this);
  paintFrame(painter, value_);
}

}  // namespace detail

HelpScreen::HelpScreen(std::optional<puzzle::SudokuMapType> mapType, platform::AssetStore assets,
                       QWidget *parent)
    : QWidget(parent),
      mapType_(mapType),
      assets_(std::move(assets)),
      bar_(new widgets::AppBar(this)),
      settings_(new QToolButton(bar_)),
      close_(new QToolButton(bar_)),
      body_(new QStackedWidget(this)),
      browser_(new detail::HelpBrowser(body_)) {
  setObjectName(QStringLiteral("helpScreen"));
  setAutoFillBackground(true);
  // The gear opens the settings with their help button leading back here.
  widgets::setBarIcon(settings_, widgets::AppIcon::settings);
  settings_->setObjectName(QStringLiteral("helpSettings"));
  widgets::setBarIcon(close_, widgets::AppIcon::close);
  close_->setObjectName(QStringLiteral("helpClose"));
  bar_->addTrailing(settings_);
  bar_->addTrailing(close_);

  auto *spinnerPage = new QWidget(body_);
  auto *spinnerLayout = new QVBoxLayout(spinnerPage);
  auto *spinner = new QProgressBar(spinnerPage);
  // An empty range makes the bar show endless activity instead of a percentage.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setMaximumWidth(160);
  spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
  // The spinner has to be added first, because showState selects it by index 0.
  body_->addWidget(spinnerPage);
  browser_->setFrameShape(QFrame::NoFrame);
  browser_->document()->setDocumentMargin(16);
  body_->addWidget(browser_);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_);
  layout->addWidget(body_, 1);

  connect(settings_, &QAbstractButton::clicked, this,
          [this] { widgets::openSettingsPage(this, true); });
  connect(close_, &QAbstractButton::clicked, this, &HelpScreen::closeHelp);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpScreen::followLink);
  connect(&theme::AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &HelpScreen::showState);
  retranslate();
  // retranslate returns early without a catalog, so the first state is shown here as well.
  showState();
}

QTextBrowser *HelpScreen::browser() const { return browser_; }

QAbstractButton *HelpScreen::backButton() const { return bar_->backButton(); }
QAbstractButton *HelpScreen::settingsButton() const { return settings_; }
QAbstractButton *HelpScreen::closeButton() const { return close_; }

// A target that is neither a bare page name nor an accepted outside link is ignored;
// "play.html#top" is one such case.
void HelpScreen::followLink(const QUrl &link) {
  const QString target = link.toString();
  if (target.isEmpty()) return;
  if (isHelpPageLink(target)) {
    loadPage(target);
  } else if (isExternalHelpLink(target)) {
    if (auto *scope = widgets::AppScope::of(this))
      scope->openExternalLink(QUrl(target, QUrl::StrictMode));
  }
}

void HelpScreen::goBack() {
  if (history_.size() < 2) return;
  // Both the current page and the one before it are taken off, since loadPage appends the target
  // again once its text arrives. With index and play in the history, it is empty during the load
  // and then holds index alone.
  history_.removeLast();
  const QString page = history_.takeLast();
  loadPage(page);
}

bool HelpScreen::backOrMayClose() {
  if (history_.size() <= 1) return true;
  goBack();
  return false;
}

bool HelpScreen::mayClose() { return closing_ || backOrMayClose(); }

void HelpScreen::closeHelp() {
  widgets::PageStack *stack = widgets::PageStack::of(this);
  if (stack == nullptr) {
    emit closeRequested();
    return;
  }
  // Makes mayClose answer true, so a long history does not turn the closing into a step back.
  closing_ = true;
  // The turn runs over the stack while the page below is already in place.
  new detail::FlipRoute(stack, this, false);
  // If the stack keeps the page, the flag is taken back so that later back actions walk the
  // history again.
  if (!stack->pop()) closing_ = false;
}

void HelpScreen::setAssets(platform::AssetStore assets) {
  assets_ = std::move(assets);
  // Clearing the flag gets past the unchanged-language test in refreshDependencies, so the browser
  // receives the new store and the current page is read again.
  started_ = false;
  refreshDependencies();
}

void HelpScreen::loadPage(const QString &page) {
  loading_ = true;
  showState();
  // Numbers each load so that only the newest may report. If load 5 is still running when load 6
  // starts, the result of 5 finds loadSerial_ at 6 and is dropped.
  const int serial = ++loadSerial_;
  util::runOffThread(
      this,
      [assets = assets_, page, languageCode = languageCode_] {
        return loadHelpPageNow(assets, page, languageCode);
      },
      [this, serial, page](const std::optional<QString> &text) {
        if (serial != loadSerial_) return;  // a later load took over
        if (text) {
          // Reloading the current page, as after a language change, adds no second entry. A failed
          // load leaves both the history and the last good text as they were.
          if (history_.isEmpty() || history_.last() != page) history_.append(page);
          html_ = selectMapBlocks(*text, mapType_);
          failedPage_.reset();
        } else {
          failedPage_ = page;
        }
        loading_ = false;
        showState();
        emit pageSettled();
      });
}

void HelpScreen::refreshDependencies() {
  const AppLocalizations *catalog = AppLocalizations::of(this);
  const QString code = catalog != nullptr ? catalog->localeName : QStringLiteral("en");
  // Language and parent changes can arrive without a new language; the page is then not read
  // again.
  if (started_ && code == languageCode_) return;
  started_ = true;
  languageCode_ = code;
  browser_->setAssets(assets_, languageCode_);
  // The history starts with the index page, and can be empty here when goBack has taken out its
  // entries and the load has not finished.
  loadPage(history_.isEmpty() ? QString::fromLatin1(kHelpIndexPage) : history_.last());
}

void HelpScreen::retranslate() {
  const AppLocalizations *catalog = AppLocalizations::of(this);
  if (catalog == nullptr) return;
  bar_->setTitle(catalog->helpTitle());
  settings_->setToolTip(catalog->tooltipSettings());
  close_->setToolTip(catalog->tooltipCloseHelp());
  showState();
}

// Brings the whole view in line with the members. It also runs on a palette change, and setting
// the HTML again then redraws the text with the new colours.
void HelpScreen::showState() {
  QPalette page = QApplication::palette();
  page.setColor(QPalette::Base, theme::AppTheme::bg());
  browser_->setPalette(page);
  // The style sheet fixed the viewport's palette when it first polished it.
  browser_->viewport()->setPalette(page);
  bar_->setBackShown(history_.size() >= 2);
  if (loading_) {
    body_->setCurrentIndex(0);
    return;
  }
  body_->setCurrentWidget(browser_);
  if (failedPage_) {
    const AppLocalizations *catalog = AppLocalizations::of(this);
    const QString message = catalog != nullptr ? catalog->helpErrorCouldNotLoad(*failedPage_)
                                               : QStringLiteral("Could not load: ") + *failedPage_;
    // The message contains the page name and is shown as HTML, so its special characters are
    // escaped.
    browser_->setHtml(QStringLiteral("<p>") + message.toHtmlEscaped() + QStringLiteral("</p>"));
    browser_->fitColumn();
  } else {
    browser_->setHtml(html_);
    browser_->fitColumn();
  }
}

void HelpScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // The catalog is looked up from the widget's place in the tree, so a new parent can bring
  // another language.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) {
    retranslate();
    if (started_) refreshDependencies();
  }
}

void HelpScreen::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The first load waits until the screen is shown, by which time it has its place in the tree and
  // can find its catalog.
  if (!started_) {
    retranslate();
    refreshDependencies();
  }
}

void pushHelpScreen(QWidget *place, std::optional<puzzle::SudokuMapType> mapType,
                    platform::AssetStore assets) {
  widgets::PageStack *root = widgets::PageStack::rootOf(place);
  if (root == nullptr) return;
  auto *screen = new HelpScreen(mapType, std::move(assets));
  root->push(screen, QStringLiteral("help"));
  // Comes after the push because the turn raises itself above the stack's other children, the new
  // page included.
  new detail::FlipRoute(root, screen, true);
}

}  // namespace screens

/*
 * Runs the page where a sudoku is typed in or corrected, given regions and colours, and added to
 * the album. User actions go to state_, and refresh() then copies state_ into the widgets, whose
 * programmatic updates do not come back as edits. placeBottomPanel() moves the controls between
 * the area under the grid and a column beside it, whichever leaves the larger grid. Adding is a
 * chain of asynchronous steps: check, verdict, write back the open game, save, show in the album.
 * The page can be closed during that chain or under an open menu, so late callbacks hold it
 * through a QPointer.
 */
#include "screens/editable_grid/editable_grid_screen.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

#include "import/import_refusal_label.h"
#include "import/share_link.h"
#include "l10n/app_localizations.h"
#include "screens/editable_grid/editable_grid_body.h"
#include "screens/editable_grid/editable_grid_panels.h"
#include "screens/editable_grid/image_file_dialog.h"
#include "screens/editable_grid/source_image.h"
#include "theme/app_theme.h"
#include "util/failure_message.h"
#include "util/puzzle_labels.h"
#include "widgets/common/app_icons.h"
#include "widgets/shell/album_handle.h"
#include "widgets/shell/app_bar.h"
#include "widgets/shell/app_scope.h"
#include "widgets/shell/floating_message.h"
#include "widgets/shell/page_stack.h"

namespace screens {

namespace detail {

// A bold label and its switch, for the app bar or the strip under it.
class AppBarToggle : public QWidget {
 public:
  AppBarToggle(const QString &name, std::function<void(bool)> onChange, QWidget *parent)
      : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(4);
    label_ = new QLabel(this);
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    box_ = new QCheckBox(this);
    box_->setObjectName(name);
    row->addWidget(label_);
    row->addWidget(box_);
    connect(box_, &QCheckBox::toggled, this, [onChange](bool on) { onChange(on); });
  }
  void setLabel(const QString &text) { label_->setText(text); }
  // Used by refresh() to mirror the state. With the signals blocked, setChecked() does not run
  // onChange, which would edit the state again and re-enter refresh().
  void setValue(bool on) {
    const QSignalBlocker blocker(box_);
    box_->setChecked(on);
  }
  QCheckBox *box() const { return box_; }
  QLabel *label() const { return label_; }

 private:
  QLabel *label_;
  QCheckBox *box_;
};

// The grid with the source panel beside it (wide) or in a strip above it.
class GridArea : public QWidget {
 public:
  // Both widgets are created without a parent in build(); taking them over here makes this area
  // place them by hand, as it has no layout.
  GridArea(GridBody *grid, SourcePanel *panel, QWidget *parent)
      : QWidget(parent), grid_(grid), panel_(panel) {
    grid_->setParent(this);
    panel_->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void setPanel(bool shown, bool withImage) {
    shown_ = shown;
    withImage_ = withImage;
    // While the panel stands in the side column, arrange() does not size it, so a change between
    // picture and bare button has to reach it as a new fixed height.
    if (away_) panel_->setFixedHeight(strip());
    panel_->setVisible(shown);
    arrange();
  }
  // The panel stands elsewhere (beside the grid, with the page's other controls) or here.
  void setPanelAway(bool away) {
    if (away == away_) return;
    away_ = away;
    if (away) {
      panel_->setFixedHeight(strip());
    } else {
      // setFixedHeight() set both limits, so both are released before arrange() may give the panel
      // the full height of the area again.
      panel_->setMinimumHeight(0);
      panel_->setMaximumHeight(QWIDGETSIZE_MAX);
      panel_->setParent(this);
      // setParent() hides a widget, so the remembered visibility has to be applied again
      // afterwards.
      panel_->setVisible(shown_);
    }
    arrange();
  }
  // Side by side only for a picture: the attach button alone would leave half the page empty.
  bool sideBySide() const { return shown_ && withImage_ && width() > 700; }
  // The height the panel would take above the grid, standing here in an area this wide.
  int stripFor(int areaWidth) const {
    // Takes the width as an argument because placeBottomPanel() asks about an area that is not
    // laid out yet. With a picture, 800 wide gives 0 (side by side) and 600 gives 108; with the
    // attach button alone either width gives 64.
    return shown_ && !(withImage_ && areaWidth > 700) ? strip() : 0;
  }
  QSize sizeHint() const override { return {preferredWidth_, 400}; }
  // The width it asks for (beside a column of controls: the grid's side).
  void setPreferredWidth(int width) {
    // placeBottomPanel() sets this on resizes too, so an unchanged width must not ask for another
    // layout pass.
    if (width == preferredWidth_) return;
    preferredWidth_ = width;
    updateGeometry();
  }
  QSize minimumSizeHint() const override { return {200, 200}; }

 protected:
  void resizeEvent(QResizeEvent *) override { arrange(); }

 private:
  int strip() const { return withImage_ ? 108 : 64; }
  void arrange() {
    // A hidden panel, or one standing in the side column, takes no room here and the grid gets the
    // whole area.
    if (!shown_ || away_) {
      grid_->setGeometry(rect());
    } else if (sideBySide()) {
      panel_->setGeometry(0, 0, width() / 2, height());
      // The grid gets the odd pixel: at a width of 801 the panel takes 400 and the grid 401, with
      // no gap between them.
      grid_->setGeometry(width() / 2, 0, width() - width() / 2, height());
    } else {
      panel_->setGeometry(0, 0, width(), strip());
      // An area lower than the strip would give a negative height, so the grid shrinks to 0
      // instead.
      grid_->setGeometry(0, strip(), width(), std::max(0, height() - strip()));
    }
  }

  GridBody *grid_;
  SourcePanel *panel_;
  bool shown_ = false;
  bool withImage_ = false;
  bool away_ = false;
  int preferredWidth_ = 400;
};

}  // namespace detail

namespace {

using detail::EditMode;
using detail::GridError;
using detail::PointerKind;
using detail::Symmetry;
using theme::AppTheme;

using theme::withOpacity;

// The #AARRGGBB form keeps a colour's opacity when it is put into a style sheet; plain #RRGGBB
// would drop it.
QString colorName(const QColor &color) { return color.name(QColor::HexArgb); }

// The engine's describer while this page is open; the token tells the page its own.
struct GridDescriber {
  // Becomes null when the page is destroyed, so a describer still held by the engine then answers
  // with an empty string.
  QPointer<EditableGridScreen> page;
  quintptr token;
  QString operator()() const { return page ? page->describeGrid() : QString(); }
};

// Numbers the pages from 1 upwards. An address would not do as a mark of identity, since a new
// page may be allocated where an old one stood. Pages are widgets made on the GUI thread, so the
// counter has no lock.
quintptr nextToken() {
  static quintptr counter = 0;
  return ++counter;
}

// One set of label functions shared by all pages and built on first use. It is returned by
// reference so that setLabels() can swap single entries.
EditableGridLabels &labels() {
  static EditableGridLabels current{
      [](const AppLocalizations &t, puzzle::SudokuDifficulty d) { return util::localized(t, d); },
      [](const AppLocalizations &t, puzzle::SudokuMapType map, puzzle::SudokuAdjType adj) {
        return util::localizedVariant(t, map, adj).value_or(QString());
      },
      [](const AppLocalizations &t, import::ImportRefusal r) { return import::localized(t, r); },
      [](const AppLocalizations &t, const std::exception *error) {
        // The cast of a null error gives null as well, so a failure without an exception object
        // gets the general message, like any error that is not a StorageFailure.
        if (const auto *storage = dynamic_cast<const util::StorageFailure *>(error))
          return util::failureMessage(t, storage->kind());
        return t.failureOther();
      }};
  return current;
}

// Cancelling the dialog calls done with nullopt. A file that cannot be opened ends without a call,
// so a caller must not wait for one.
void chooseWithFileDialog(QWidget *parent, std::function<void(std::optional<QByteArray>)> done) {
  chooseImageFile(parent, [done](std::optional<QString> path) {
    if (!path) return done(std::nullopt);
    QFile file(*path);
    if (file.open(QIODevice::ReadOnly)) done(file.readAll());
  });
}

// The chooser shared by all pages; attachSource() looks it up at each use, so a replacement takes
// effect on pages already open.
EditableGridScreen::ImageChooser &imageChooser() {
  static EditableGridScreen::ImageChooser chooser = chooseWithFileDialog;
  return chooser;
}

QToolButton *barButton(widgets::AppIcon icon, const QString &name, QWidget *parent) {
  auto *button = new QToolButton(parent);
  button->setObjectName(name);
  widgets::setBarIcon(button, icon);
  return button;
}

}  // namespace

EditableGridScreen::EditableGridScreen(const import::Cells &clues, puzzle::SudokuAdjType adjType,
                                       models::PuzzleOrigin origin, std::optional<QString> title,
                                       std::optional<QString> rawText,
                                       std::optional<QByteArray> sourceImage,
                                       std::optional<std::vector<int>> groups, QWidget *parent)
    : QWidget(parent),
      state_(clues, adjType, groups),
      origin_(origin),
      title_(std::move(title)),
      rawText_(std::move(rawText)),
      sourceImageArg_(std::move(sourceImage)),
      describerToken_(nextToken()) {
  // The order matters: applyTheme() writes to widgets that build() creates, and it ends in
  // refresh(), which fills in texts and state. hookDescriber() may find no scope this early;
  // event() tries again once the page has a parent or is shown.
  setObjectName(QStringLiteral("editableGridScreen"));
  setAutoFillBackground(true);
  build();
  connect(&AppTheme::changes(), &theme::detail::PaletteChanges::changed, this,
          &EditableGridScreen::applyTheme);
  hookDescriber();
  applyTheme();
}

EditableGridScreen::~EditableGridScreen() { unhookDescriber(); }

// Switching irregular on is not work in itself: while the regions still equal the standard boxes
// and no digit is entered, the answer is false. One clue, or one cell moved to another region,
// makes it true.
bool EditableGridScreen::hasUnsavedWork() const {
  return state_.clueCount() > 0 ||
         (state_.irregular() && state_.groupMap() != import::standardBoxMap());
}

void EditableGridScreen::setImageChooser(ImageChooser chooser) {
  // An empty chooser puts the file dialog back.
  imageChooser() = chooser ? std::move(chooser) : ImageChooser(chooseWithFileDialog);
}

void EditableGridScreen::setLabels(EditableGridLabels replacement) {
  EditableGridLabels &current = labels();
  // An entry left empty in the replacement keeps the current function, so a caller can change one
  // label and leave the rest.
  if (replacement.difficulty) current.difficulty = std::move(replacement.difficulty);
  if (replacement.variant) current.variant = std::move(replacement.variant);
  if (replacement.refusal) current.refusal = std::move(replacement.refusal);
  if (replacement.failure) current.failure = std::move(replacement.failure);
}

void EditableGridScreen::hookDescriber() {
  // Called from the constructor and again on each parent change or show; once an engine is found,
  // later calls do nothing.
  if (engine_) return;
  widgets::AppScope *scope = widgets::AppScope::of(this);
  if (scope == nullptr) return;
  engine_ = &scope->engine();
  engine_->setGridDescriber(GridDescriber{this, describerToken_});
}

void EditableGridScreen::unhookDescriber() {
  if (!engine_) return;
  // target() gives null when the engine holds a callable of another type. With the token compared
  // as well, a page clears just its own describer: if page 2 has hooked in after page 1, closing
  // page 1 leaves the describer of page 2 in place.
  const auto *mine = engine_->gridDescriber().target<GridDescriber>();
  if (mine != nullptr && mine->token == describerToken_) engine_->setGridDescriber({});
}

// Null while no catalog can be reached from this widget, so callers test the result before they
// use it.
const AppLocalizations *EditableGridScreen::texts() const { return AppLocalizations::of(this); }

// Creates the widgets once, mostly without text. Labels, check marks and visibility come later
// from refresh(), colours and icons from applyTheme().
void EditableGridScreen::build() {
  auto *column = new QVBoxLayout(this);
  column_ = column;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  bar_ = new widgets::AppBar(this);
  auto *attach = barButton(widgets::AppIcon::photo, QStringLiteral("attachButton"), bar_);
  connect(attach, &QToolButton::clicked, this, &EditableGridScreen::attachSource);
  undoButton_ = barButton(widgets::AppIcon::undo, QStringLiteral("undoButton"), bar_);
  connect(undoButton_, &QToolButton::clicked, this, &EditableGridScreen::undo);
  redoButton_ = barButton(widgets::AppIcon::redo, QStringLiteral("redoButton"), bar_);
  connect(redoButton_, &QToolButton::clicked, this, &EditableGridScreen::redo);
  bar_->addTrailing(attach);
  bar_->addTrailing(undoButton_);
  bar_->addTrailing(redoButton_);
  barToggles_ = new QWidget(bar_);
  barToggles_->setObjectName(QStringLiteral("barToggles"));
  auto *barRow = new QHBoxLayout(barToggles_);
  barRow->setContentsMargins(0, 0, 8, 0);
  barRow->setSpacing(0);
  bar_->addTrailing(barToggles_);
  column->addWidget(bar_);

  toggleStrip_ = new QWidget(this);
  toggleStrip_->setObjectName(QStringLiteral("toggleStrip"));
  toggleStrip_->setFixedHeight(48);
  toggleStrip_->setAttribute(Qt::WA_StyledBackground);
  auto *stripRow = new QHBoxLayout(toggleStrip_);
  stripRow->setContentsMargins(8, 0, 8, 0);
  stripRow->addStretch();
  column->addWidget(toggleStrip_);
  // The switches start as children of the page and in no layout. Neither host is their parent yet,
  // so the first placeToggles() call counts as a move and puts them into the bar or the strip.
  irregularToggle_ = new detail::AppBarToggle(
      QStringLiteral("irregularSwitch"), [this](bool on) { setIrregular(on); }, this);
  xToggle_ = new detail::AppBarToggle(
      QStringLiteral("xSwitch"), [this](bool on) { setX(on); }, this);

  modeBar_ = new QWidget(this);
  modeBar_->setObjectName(QStringLiteral("modeBar"));
  auto *modeRow = new QHBoxLayout(modeBar_);
  modeRow->setContentsMargins(8, 4, 8, 4);
  modeRow->setSpacing(0);
  modeRow->addStretch();
  // The order has to match the numeric values of EditMode, because refresh() checks the button
  // whose index equals the mode's value.
  const EditMode modes[] = {EditMode::digits, EditMode::regions, EditMode::colors};
  const char *modeNames[] = {"modeDigits", "modeRegions", "modeColors"};
  for (int i = 0; i < 3; ++i) {
    auto *button = new QToolButton(modeBar_);
    button->setObjectName(QLatin1String(modeNames[i]));
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
    const EditMode mode = modes[i];
    connect(button, &QToolButton::clicked, this, [this, mode] { setMode(mode); });
    modeButtons_.push_back(button);
    modeRow->addWidget(button);
  }
  modeRow->addStretch();
  column->addWidget(modeBar_);

  symmetryBar_ = new QWidget(this);
  symmetryBar_->setObjectName(QStringLiteral("symmetryBar"));
  auto *symRow = new QGridLayout(symmetryBar_);
  symmetryRow_ = symRow;
  symRow->setContentsMargins(12, 0, 12, 0);
  symmetryLabel_ = new QLabel(symmetryBar_);
  symmetryBox_ = new QComboBox(symmetryBar_);
  symmetryBox_->setObjectName(QStringLiteral("symmetryBox"));
  // Four empty entries whose index is cast to Symmetry. refresh() fills in their texts by the same
  // index, so the entries, the texts and the enum must keep one order.
  for (int i = 0; i < 4; ++i) symmetryBox_->addItem(QString());
  // activated fires for a choice by the user and not for setCurrentIndex(), so refresh() can set
  // the box without starting another edit.
  connect(symmetryBox_, &QComboBox::activated, this,
          [this](int index) { setSymmetry(static_cast<Symmetry>(index)); });
  boxesButton_ = new QPushButton(symmetryBar_);
  boxesButton_->setObjectName(QStringLiteral("boxesButton"));
  boxesButton_->setFlat(true);
  connect(boxesButton_, &QPushButton::clicked, this, &EditableGridScreen::loadBoxes);
  clearButton_ = new QPushButton(symmetryBar_);
  clearButton_->setObjectName(QStringLiteral("clearButton"));
  clearButton_->setFlat(true);
  connect(clearButton_, &QPushButton::clicked, this, &EditableGridScreen::clearRegions);
  symRow->addWidget(symmetryLabel_, 0, 0);
  symRow->addWidget(symmetryBox_, 0, 1);
  // The empty column 2 takes the spare width and pushes the two buttons to the right edge.
  symRow->setColumnStretch(2, 1);
  symRow->addWidget(boxesButton_, 0, 3);
  symRow->addWidget(clearButton_, 0, 4);
  column->addWidget(symmetryBar_);

  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("hintLine"));
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(true);
  hint_->setContentsMargins(12, 4, 12, 0);
  column->addWidget(hint_);

  grid_ = new detail::GridBody;
  grid_->setObjectName(QStringLiteral("gridBody"));
  sourcePanel_ = new detail::SourcePanel([this] { attachSource(); });
  sourcePanel_->setObjectName(QStringLiteral("sourcePanel"));
  // Whether the panel shows a picture is known for certain after decoding, so the arrangement is
  // worked out again at that point.
  connect(sourcePanel_, &detail::SourcePanel::decoded, this, &EditableGridScreen::arrangeSource);
  gridArea_ = new detail::GridArea(grid_, sourcePanel_, this);
  middle_ = new QHBoxLayout;
  middle_->setContentsMargins(0, 0, 0, 0);
  middle_->setSpacing(0);
  middle_->addWidget(gridArea_, 1);
  column->addLayout(middle_, 1);
  detail::GridCallbacks callbacks;
  callbacks.onTapCell = [this](int cell, PointerKind kind, QPoint pos) {
    onTapCell(cell, kind, pos);
  };
  callbacks.paintCellPan = [this](int cell) {
    // A move outside a running pan is dropped before it can change a cell or cost a refresh; the
    // end handler below and onSweepExtend guard themselves in the same way.
    if (!state_.panning()) return;
    state_.paintCellPan(cell);
    refresh();
  };
  callbacks.paintPanEnd = [this] {
    if (!state_.panning()) return;
    state_.paintPanEnd();
    refresh();
  };
  callbacks.onSweepStart = [this](int cell) {
    state_.sweepStart(cell);
    refresh();
  };
  callbacks.onSweepExtend = [this](int cell) {
    if (!state_.sweeping()) return;
    state_.sweepExtend(cell);
    refresh();
  };
  callbacks.onSweepEnd = [this](QPoint pos) { onSweepEnd(pos); };
  grid_->setCallbacks(callbacks);

  errorLine_ = new QWidget(this);
  errorLine_->setObjectName(QStringLiteral("errorLine"));
  auto *errorRow = new QHBoxLayout(errorLine_);
  errorRow->setContentsMargins(12, 2, 12, 2);
  errorMark_ = new QLabel(errorLine_);
  errorMark_->setObjectName(QStringLiteral("errorMark"));
  errorText_ = new QLabel(errorLine_);
  errorText_->setObjectName(QStringLiteral("errorText"));
  errorText_->setWordWrap(true);
  errorRow->addWidget(errorMark_);
  errorRow->addWidget(errorText_, 1);
  column->addWidget(errorLine_);

  bottomPanel_ = new QWidget(this);
  bottomPanel_->setObjectName(QStringLiteral("bottomPanel"));
  bottomLayout_ = new QVBoxLayout(bottomPanel_);
  bottomLayout_->setContentsMargins(8, 4, 8, 4);
  column->addWidget(bottomPanel_);

  statusBar_ = new QWidget(this);
  statusBar_->setObjectName(QStringLiteral("statusBar"));
  auto *statusRow = new QBoxLayout(QBoxLayout::LeftToRight, statusBar_);
  statusRow_ = statusRow;
  statusRow->setContentsMargins(12, 4, 12, 8);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusLine"));
  status_->setWordWrap(true);
  addButton_ = new QPushButton(this);
  addButton_->setObjectName(QStringLiteral("addButton"));
  addButton_->setProperty(theme::filledButtonProperty, true);
  connect(addButton_, &QPushButton::clicked, this, &EditableGridScreen::addToAlbum);
  statusRow->addWidget(status_, 1);
  statusRow->addWidget(addButton_);
  column->addWidget(statusBar_);

  // Beside the grid in short windows: the controls that would squeeze it from below.
  side_ = new QScrollArea(this);
  side_->setObjectName(QStringLiteral("sideColumn"));
  side_->setFrameShape(QFrame::NoFrame);
  side_->setWidgetResizable(true);
  // The column has a fixed width set by placeBottomPanel(), and its contents are made to fit that
  // width, so it scrolls vertically alone.
  side_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  side_->viewport()->setAutoFillBackground(false);
  auto *sideContent = new QWidget;
  sideContent->setAutoFillBackground(false);
  sideLayout_ = new QVBoxLayout(sideContent);
  sideLayout_->setContentsMargins(0, 4, 0, 4);
  sideLayout_->setSpacing(4);
  // Stays the last item: placeBottomPanel() inserts the controls from index 0 on, in front of this
  // stretch, which keeps them packed at the top.
  sideLayout_->addStretch(1);
  side_->setWidget(sideContent);
  // In no layout until placeBottomPanel() first chooses the side arrangement.
  side_->hide();
}

// The first picture found wins: one attached on this page, then the one passed to the constructor,
// then the engine's crop source. Attaching therefore replaces what is shown without touching the
// other two.
std::optional<QByteArray> EditableGridScreen::sourceImage() const {
  if (attachedImage_) return attachedImage_;
  if (sourceImageArg_) return sourceImageArg_;
  if (engine_ && engine_->cropSource()) return engine_->cropSource();
  return std::nullopt;
}

// Chooses by the width of the window, not of the page: from 600 the switches stand in the bar, at
// 599 in the strip below it. restyle forces new colours when nothing has moved, as after a theme
// change.
void EditableGridScreen::placeToggles(bool restyle) {
  QWidget *host = window();
  const bool wide = host != nullptr && host->width() >= 600;
  QWidget *parent = wide ? barToggles_ : toggleStrip_;
  const bool moved = irregularToggle_->parentWidget() != parent;
  if (moved) {
    for (detail::AppBarToggle *toggle : {irregularToggle_, xToggle_}) {
      toggle->setParent(parent);
      parent->layout()->addWidget(toggle);
      // The new parent leaves the switch hidden until it is shown again.
      toggle->show();
    }
    toggleStrip_->setVisible(!wide);
  }
  // Setting a style sheet makes Qt restyle the widget, and this method runs on each resize of the
  // window, so the sheets are left alone when neither place nor theme has changed.
  if (moved || restyle) {
    // The strip continues the bar, so the switches take the bar's foreground in both.
    const QColor ink = AppTheme::barForeground();
    toggleStrip_->setStyleSheet(
        QStringLiteral("#toggleStrip { background: %1; }").arg(AppTheme::barColor().name()));
    for (detail::AppBarToggle *toggle : {irregularToggle_, xToggle_})
      toggle->label()->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(ink)));
  }
}

// Also used for a language change and a new parent. It restyles what keeps its own colours and
// ends in refresh(), so a caller does not need to call both.
void EditableGridScreen::applyTheme() {
  QPalette page = palette();
  page.setColor(QPalette::Window, AppTheme::bg());
  setPalette(page);
  symmetryBox_->setStyleSheet(QStringLiteral("QComboBox { color: %1; font-size: 13px; }")
                                  .arg(colorName(AppTheme::clueText())));
  symmetryLabel_->setStyleSheet(QStringLiteral("font-size: 12px;"));
  hint_->setStyleSheet(
      QStringLiteral("color: %1; font-size: 12px;").arg(colorName(AppTheme::quietText())));
  const QString errorStyle = QStringLiteral("color: %1;").arg(colorName(AppTheme::errorText()));
  errorText_->setStyleSheet(errorStyle);
  errorMark_->setPixmap(widgets::appIconPixmap(widgets::AppIcon::blocked, AppTheme::errorText(), 18,
                                               devicePixelRatioF()));
  status_->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(AppTheme::quietText())));
  const theme::SegmentInk ink = theme::segmentInk();
  const widgets::AppIcon modeIcons[] = {widgets::AppIcon::digitPad, widgets::AppIcon::grid,
                                        widgets::AppIcon::palette};
  for (int i = 0; i < 3; ++i) {
    QToolButton *button = modeButtons_[static_cast<size_t>(i)];
    // The two flags mark the first and the last segment of the row: i == 0 for digits and i == 2
    // for colours.
    button->setStyleSheet(theme::segmentStyleSheet(QStringLiteral("QToolButton"), i == 0, i == 2,
                                                   QStringLiteral("1px 10px")));
    button->setIcon(widgets::appIcon(modeIcons[i], ink.text, 18, ink.chosen));
    button->setIconSize(QSize(18, 18));
  }
  // No taller than the button's text, so the row keeps its height.
  addButton_->setIcon(
      widgets::appIcon(widgets::AppIcon::libraryAdd, AppTheme::barForeground(), 16));
  addButton_->setIconSize(QSize(16, 16));
  sourcePanel_->retranslate();
  // Forces the switches into the new colours; the call inside refresh() passes false and would
  // keep the old ones if they stayed in place.
  placeToggles(true);
  refresh();
}

// The one way from state_ to the screen. It can be called at any time after build() and does not
// change the puzzle, so an action may edit state_ freely and call this once at the end.
void EditableGridScreen::refresh() {
  const AppLocalizations *t = texts();
  const bool irregular = state_.irregular();
  const EditMode mode = state_.mode();

  // Without a catalog the texts stay as they were, while the enabled, checked and visible states
  // below are still brought up to date.
  if (t != nullptr) {
    bar_->setTitle(title_.value_or(t->editableGridEnterPuzzle()));
    bar_->findChild<QToolButton *>(QStringLiteral("attachButton"))
        ->setToolTip(t->editableGridAttachSource());
    undoButton_->setToolTip(t->editableGridUndo());
    redoButton_->setToolTip(t->editableGridRedo());
    irregularToggle_->setLabel(t->editableGridIrregular());
    xToggle_->setLabel(t->editableGridXLabel());
    const QString modeTexts[] = {t->editableGridDigits(), t->editableGridRegions(),
                                 t->editableGridColors()};
    for (int i = 0; i < 3; ++i) modeButtons_[i]->setText(modeTexts[i]);
    symmetryLabel_->setText(t->editableGridSymmetry());
    symmetryBox_->setItemText(0, t->editableGridSymNone());
    symmetryBox_->setItemText(1, t->editableGridSymRot180());
    symmetryBox_->setItemText(2, t->editableGridSymMirrorH());
    symmetryBox_->setItemText(3, t->editableGridSymMirrorV());
    boxesButton_->setText(t->editableGridBoxes());
    clearButton_->setText(t->editableGridClear());
    hint_->setText(state_.hintText(*t));
    status_->setText(state_.statusText(*t));
    errorText_->setText(state_.error() ? detail::errorText(*t, *state_.error()) : QString());
  }
  undoButton_->setEnabled(state_.undoDepth() > 0);
  redoButton_->setEnabled(state_.redoDepth() > 0);
  irregularToggle_->setValue(irregular);
  xToggle_->setValue(state_.adjType() == puzzle::SudokuAdjType::xSudoku);
  placeToggles(false);

  modeBar_->setVisible(irregular);
  for (int i = 0; i < 3; ++i) modeButtons_[i]->setChecked(static_cast<int>(mode) == i);
  // Another mode's panel is read from its top, whatever the column was scrolled to before.
  if (mode != shownMode_ || irregular != shownIrregular_) side_->verticalScrollBar()->setValue(0);
  // Remembered after the comparison above, so a refresh within the same mode keeps the column's
  // scroll position.
  shownMode_ = mode;
  shownIrregular_ = irregular;
  symmetryBar_->setVisible(irregular && mode == EditMode::regions);
  symmetryBox_->setCurrentIndex(static_cast<int>(state_.symmetry()));
  errorLine_->setVisible(state_.error().has_value());
  addButton_->setEnabled(!state_.adding());

  detail::EditPainter inputs;
  inputs.clues = state_.clues();
  // The painter always gets a region map: a regular grid is drawn with the standard boxes, while
  // colours are computed for an irregular one alone.
  inputs.groupMap = state_.irregular() ? state_.groupMap() : import::standardBoxMap();
  if (irregular)
    inputs.colors = state_.computeColors(static_cast<int>(AppTheme::groupColors().size()));
  inputs.selected = state_.selected();
  inputs.highlightRegion = state_.colorRegion();
  inputs.showDiagonals = state_.adjType() == puzzle::SudokuAdjType::xSudoku;
  inputs.swept = state_.swept();
  grid_->setPainter(inputs);

  // Must come before arrangeSource(), which asks the panel whether it shows or is decoding a
  // picture.
  sourcePanel_->setImage(sourceImage());
  arrangeSource();

  rebuildBottomPanel();
}

// False for a page opened with a text and no picture; a picture from any of the sources in
// sourceImage() makes it true again.
bool EditableGridScreen::offersAttach() const { return !rawText_ || sourceImage().has_value(); }

// On an empty grid without a picture the panel stays hidden, and the first clue brings it in with
// its attach button. A page opened from text alone does not get it at all.
bool EditableGridScreen::sourceShown() const {
  return sourceImage().has_value() || (state_.clueCount() > 0 && offersAttach());
}

void EditableGridScreen::arrangeSource() {
  // A text brought in has no original picture to show: no button offers one.
  if (auto *attach = bar_->findChild<QToolButton *>(QStringLiteral("attachButton")))
    attach->setVisible(offersAttach());
  // A picture still being decoded already counts as one, so the panel takes its final place at
  // once instead of jumping when decoding ends.
  gridArea_->setPanel(sourceShown(),
                      sourcePanel_->showsPicture() || sourcePanel_->decoding());
}

// Replaces the keypad or palette under the grid when what it shows has changed. Digits mode and a
// regular grid share the keypad, which goes away once the mouse has been used, as cells then open
// the pop-up keypad.
void EditableGridScreen::rebuildBottomPanel() {
  const AppLocalizations *t = texts();
  const bool irregular = state_.irregular();
  const EditMode mode = state_.mode();
  const int n = static_cast<int>(AppTheme::groupColors().size());
  const auto colors = state_.computeColors(n);
  // Collects what the panel displays into one string to compare with the last one. In regions mode
  // with region 2 active it starts "regions 2", followed by nine colour:count pairs such as "0:9",
  // then the scheme name and the locale. A new value shown by a panel has to be added here, or the
  // panel will not follow it.
  QString key;
  if (irregular && mode == EditMode::regions) {
    key = QStringLiteral("regions %1").arg(state_.activeRegion());
    for (int r = 0; r < 9; ++r)
      key += QStringLiteral(" %1:%2").arg(colors[r]).arg(state_.regionCellCount(r));
  } else if (irregular && mode == EditMode::colors) {
    key = QStringLiteral("colors %1").arg(state_.colorRegion());
    for (int c : colors) key += QStringLiteral(" %1").arg(c);
  } else if (!state_.mouseUsed()) {
    key = QStringLiteral("keypad");
  }
  // The panels take colours and texts when they are built, so a new scheme or language has to
  // change the key too.
  key += QStringLiteral(" %1 %2").arg(
      QLatin1String(AppTheme::scheme().name.data(),
                    static_cast<qsizetype>(AppTheme::scheme().name.size())),
      t != nullptr ? t->localeName : QString());
  // The content is tested as well as the key: with no panel standing, the code goes on, so a panel
  // that could not be built without a catalog is built once there is one.
  if (key == bottomKey_ && bottomContent_ != nullptr) return;
  bottomKey_ = key;
  if (bottomContent_ != nullptr) {
    // Out of the page at once; deleted later, as a click on it may still be running.
    bottomContent_->hide();
    // Taken off the page before the new panel is added, so the two never share the layout.
    bottomContent_->setParent(nullptr);
    bottomContent_->deleteLater();
    bottomContent_ = nullptr;
  }
  if (t == nullptr) return;
  if (irregular && mode == EditMode::regions) {
    std::array<int, 9> counts{};
    for (int r = 0; r < 9; ++r) counts[r] = state_.regionCellCount(r);
    bottomContent_ = new detail::RegionPalette(*t, state_.activeRegion(), colors, counts,
                                               [this](int region) { setActiveRegion(region); });
  } else if (irregular && mode == EditMode::colors) {
    const int region = state_.colorRegion();
    // A negative region means that none is picked: the palette then gets -1 as its current colour
    // and no forbidden colours, and region is not used as an index.
    bottomContent_ = new detail::ColorPalette(
        *t, region, region >= 0 ? colors[region] : -1,
        region >= 0 ? state_.forbiddenColorsFor(region, n) : std::set<int>{},
        [this](int color) { pickColor(color); });
  } else if (!state_.mouseUsed()) {
    bottomContent_ = new detail::EditorKeypad(*t, [this](int digit) { setDigit(digit); });
    bottomContent_->setObjectName(QStringLiteral("editorKeypad"));
  }
  if (bottomContent_ != nullptr) bottomLayout_->addWidget(bottomContent_);
  bottomPanel_->setVisible(bottomContent_ != nullptr);
  placeBottomPanel();
}

// Works out the side of the square grid in both arrangements, moves the controls when the choice
// changes, and then sets the widths. Runs on each resize and after the bottom panel is rebuilt.
void EditableGridScreen::placeBottomPanel() {
  // Below this the grid is small enough that beside it is the better place.
  constexpr int kRoomyGrid = 300;
  // The least width of the column beside the grid: the keypad and three chips a row.
  constexpr int kSideWidth = 208;
  auto heightOf = [this](QWidget *w) {
    // isHidden() looks at the widget's own flag. isVisible() would be false for all of them until
    // the page is on screen, and the heights would add up to 0.
    if (w->isHidden()) return 0;
    return w->hasHeightForWidth() ? w->heightForWidth(width()) : w->sizeHint().height();
  };
  const int top = heightOf(bar_) + heightOf(toggleStrip_) + heightOf(modeBar_);
  const int underneath = heightOf(symmetryBar_) + heightOf(hint_) + heightOf(errorLine_) +
                         heightOf(statusBar_) +
                         (bottomContent_ != nullptr ? bottomPanel_->sizeHint().height() : 0);
  // Without the panel here the strip above the grid is the source panel's only cost.
  const int below = std::min(width(), height() - top - underneath - gridArea_->stripFor(width()));
  const int beside = std::min(width() - kSideWidth, height() - top);
  // Example: a page 900 by 500 with 60 on top, 260 underneath and no source strip gives below =
  // min(900, 180) = 180 and beside = min(692, 440) = 440. As 180 is under 300 and 440 is larger,
  // the controls go beside the grid. At a height of 700 below is 380, and they stay underneath.
  const bool side = below < kRoomyGrid && beside > below;
  // Widgets are moved just when the arrangement flips; a resize within one arrangement goes
  // straight to the widths further down.
  if (side != panelBeside_) {
    panelBeside_ = side;
    QWidget *moved[] = {symmetryBar_, hint_, errorLine_, bottomPanel_, statusBar_};
    for (QWidget *w : moved) {
      // Each widget sits in one of the two layouts. Removing it from the other does nothing, so
      // one loop serves both directions.
      column_->removeWidget(w);
      sideLayout_->removeWidget(w);
    }
    if (side) {
      // Goes first: it gives the panel its strip height and lets the grid fill the area before the
      // column takes the panel over.
      gridArea_->setPanelAway(true);
      // The keypad or palette first, where the column shows it whole without scrolling.
      int at = 0;
      QWidget *order[] = {bottomPanel_, symmetryBar_, hint_, sourcePanel_, errorLine_, statusBar_};
      for (QWidget *w : order) sideLayout_->insertWidget(at++, w);
      // Set after the panel has changed parents, since that change leaves it hidden.
      sourcePanel_->setVisible(sourceShown());
      // This stretch and the one added after the column share the spare width and keep grid and
      // column centred; the grid's own factor drops to 0 so that it does not take that width.
      middle_->insertStretch(0, 1);
      middle_->setStretchFactor(gridArea_, 0);
      middle_->addWidget(side_);
      middle_->addStretch(1);
      side_->show();
    } else {
      // The column lets go of the panel before setPanelAway(false) makes it a child of the grid
      // area again.
      sideLayout_->removeWidget(sourcePanel_);
      gridArea_->setPanelAway(false);
      middle_->removeWidget(side_);
      side_->hide();
      // Runs backwards because takeAt() shifts the later items down; going forwards would skip the
      // item after each removed stretch. takeAt() hands over ownership, hence the delete.
      for (int i = middle_->count() - 1; i >= 0; --i) {
        if (middle_->itemAt(i)->spacerItem() != nullptr) delete middle_->takeAt(i);
      }
      middle_->setStretchFactor(gridArea_, 1);
      // Lifts the limits of the side arrangement, which would otherwise keep the grid at its old
      // width.
      gridArea_->setPreferredWidth(400);
      gridArea_->setMaximumWidth(QWIDGETSIZE_MAX);
      // The places are found from neighbours that do not move: symmetry bar and hint follow the
      // mode bar, and the rest follows the grid.
      const int after = column_->indexOf(modeBar_) + 1;
      column_->insertWidget(after, symmetryBar_);
      column_->insertWidget(after + 1, hint_);
      // Looked up after the two insertions above, which have moved the grid's layout two places
      // down.
      int rest = column_->indexOf(middle_) + 1;
      for (QWidget *w : {errorLine_, bottomPanel_, statusBar_}) column_->insertWidget(rest++, w);
    }
    // Narrow beside the grid: the label, the drop-down and the two buttons go on rows of
    // their own, and so does the add button.
    for (QWidget *w : {static_cast<QWidget *>(symmetryLabel_), static_cast<QWidget *>(symmetryBox_),
                       static_cast<QWidget *>(boxesButton_), static_cast<QWidget *>(clearButton_)})
      symmetryRow_->removeWidget(w);
    if (side) {
      symmetryRow_->addWidget(symmetryLabel_, 0, 0, 1, 2);
      symmetryRow_->addWidget(symmetryBox_, 1, 0, 1, 2);
      symmetryRow_->addWidget(boxesButton_, 2, 0);
      symmetryRow_->addWidget(clearButton_, 2, 1);
    } else {
      symmetryRow_->addWidget(symmetryLabel_, 0, 0);
      symmetryRow_->addWidget(symmetryBox_, 0, 1);
      symmetryRow_->addWidget(boxesButton_, 0, 3);
      symmetryRow_->addWidget(clearButton_, 0, 4);
    }
    statusRow_->setDirection(side ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  }
  if (side) {
    // The grid as wide as it is high, the column beside it, the two centred together;
    // neither holds the window wider than it is.
    gridArea_->setPreferredWidth(beside);
    gridArea_->setMaximumWidth(beside);
    // The column takes what the grid leaves, between 208 and 260: with 700 wide and a grid of 470
    // it gets 230, with 460 left over it stops at 260.
    side_->setFixedWidth(std::clamp(width() - beside, kSideWidth, kSideWidth + 52));
  }
  // Beside the grid the column is narrow: the add button's text may take two lines there.
  const int scrollBar = side_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, side_);
  const QMargins margins = statusRow_->contentsMargins();
  if (const AppLocalizations *t = texts()) {
    // The room left in the column is its width less a vertical scroll bar and the row's margins.
    // The bar is counted even while it is not shown, so its appearance does not cut the text.
    // Under the grid there is no limit.
    detail::fitButtonText(
        addButton_, t->importAddToAlbum(),
        side ? side_->width() - scrollBar - margins.left() - margins.right() : QWIDGETSIZE_MAX);
  }
}

void EditableGridScreen::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeBottomPanel();
}

// This action and those down to clearRegions() have one shape: change state_, then refresh(). An
// edit without the second step would leave the page showing the old puzzle.
void EditableGridScreen::undo() {
  state_.undo();
  refresh();
}

void EditableGridScreen::redo() {
  state_.redo();
  refresh();
}

void EditableGridScreen::setIrregular(bool on) {
  state_.setIrregular(on);
  refresh();
}

void EditableGridScreen::setX(bool on) {
  state_.setX(on);
  refresh();
}

void EditableGridScreen::setMode(EditMode mode) {
  state_.setMode(mode);
  refresh();
}

void EditableGridScreen::setSymmetry(Symmetry sym) {
  state_.setSymmetry(sym);
  refresh();
}

void EditableGridScreen::setActiveRegion(int region) {
  state_.setActiveRegion(region);
  refresh();
}

void EditableGridScreen::setDigit(int digit) {
  state_.setDigit(digit);
  refresh();
}

void EditableGridScreen::pickColor(int color) {
  // The number of colours belongs to the current theme, so it is passed in at each call instead of
  // being kept in state_.
  state_.pickColor(color, static_cast<int>(AppTheme::groupColors().size()));
  refresh();
}

void EditableGridScreen::loadBoxes() {
  state_.loadBoxes();
  refresh();
}

void EditableGridScreen::clearRegions() {
  state_.clearRegions();
  refresh();
}

void EditableGridScreen::onTapCell(int cell, PointerKind kind, QPoint globalPos) {
  const bool openKeypad = state_.tapCell(cell, kind);
  // Brings the page up to date before the menu opens over it; popup() does not wait for a choice,
  // so the digit arrives later through setDigit().
  refresh();
  if (openKeypad) popupKeypadAt(globalPos);
}

void EditableGridScreen::popupKeypadAt(QPoint globalPos) {
  // Parentless, so that the page may go while the menu is open.
  auto *menu = new QMenu;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("popupKeypad"));
  // Shared by the key handler and the hide handler, both of which outlive this method. It stays
  // empty when the menu is dismissed without a key.
  auto chosen = std::make_shared<std::optional<int>>();
  auto *entry = new QWidgetAction(menu);
  entry->setDefaultWidget(new detail::PopupKeypad([menu, chosen](int digit) {
    *chosen = digit;
    // Closing emits aboutToHide, whose handler reads the digit, so the digit has to be stored
    // before this call.
    menu->close();
  }));
  menu->addAction(entry);
  QPointer<EditableGridScreen> page(this);
  connect(menu, &QMenu::aboutToHide, menu, [page, chosen] {
    // The page may have gone while the menu was open, and no key may have been pressed; in either
    // case nothing is entered.
    if (page && *chosen) page->setDigit(**chosen);
  });
  menu->popup(globalPos);
}

void EditableGridScreen::onSweepEnd(QPoint globalPos) {
  const std::vector<int> cells = state_.sweepEnd();
  refresh();
  // A sweep that leaves no cells has nothing to erase, so no menu opens.
  if (cells.empty() || texts() == nullptr) return;
  auto *menu = new QMenu;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("eraseMenu"));
  // An entry of at least 48 pixels: 20 of text and 14 above and below.
  menu->setStyleSheet(QStringLiteral("QMenu::item { padding: 14px 20px; }"));
  QAction *erase = menu->addAction(texts()->editableGridEraseSwept(static_cast<int>(cells.size())));
  auto chosen = std::make_shared<bool>(false);
  connect(erase, &QAction::triggered, menu, [chosen] { *chosen = true; });
  QPointer<EditableGridScreen> page(this);
  // The action fires after the menu hides, so the outcome is read a turn later.
  connect(menu, &QMenu::aboutToHide, qApp, [page, chosen, cells] {
    // The timer hangs on the application because the menu deletes itself on closing, and a
    // callback tied to it could be lost with it.
    QTimer::singleShot(0, qApp, [page, chosen, cells] {
      if (!page) return;
      // Called for a dismissed menu too, with false, so that the sweep is brought to an end either
      // way.
      page->state_.finishSweep(cells, *chosen);
      page->refresh();
    });
  });
  menu->popup(globalPos);
}

// A picture on the clipboard is taken at once, without a dialog. When there is none, or it cannot
// be read as an image, the chooser opens.
void EditableGridScreen::attachSource() {
  QPointer<EditableGridScreen> page(this);
  const QClipboard *clipboard = QGuiApplication::clipboard();
  const QMimeData *mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  if (mime != nullptr && mime->hasImage()) {
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (!image.isNull()) {
      QByteArray png;
      // The clipboard gives a decoded image, while attachedImage_ holds encoded file bytes as the
      // chooser delivers them, so it is written out as PNG first.
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      attachedImage_ = png;
      refresh();
      return;
    }
  }
  imageChooser()(this, [page](std::optional<QByteArray> bytes) {
    // The answer may come after the page is closed. Cancelling, or picking an empty file, keeps
    // the present picture.
    if (!page || !bytes || bytes->isEmpty()) return;
    page->attachedImage_ = std::move(bytes);
    page->refresh();
  });
}

QString EditableGridScreen::formatId() const {
  // Any origin other than the camera counts as manual here.
  return origin_ == models::PuzzleOrigin::camera ? QStringLiteral("camera")
                                                 : QStringLiteral("manual");
}

QString EditableGridScreen::rawPayload() const {
  // A text the page was opened with is handed on as it came; otherwise the payload is written from
  // the present clues.
  if (rawText_) return *rawText_;
  return import::cluesToString(state_.clues());
}

// Stores the text without showing it; the callers refresh afterwards, once they have also changed
// the adding flag.
void EditableGridScreen::setErrorText(const QString &text) {
  state_.setError(GridError{GridError::Kind::text, 0, 0, text});
}

// The common end of a failed add. error is null when something other than a std::exception was
// thrown. Clearing the adding flag is what makes the button usable again.
void EditableGridScreen::failAdd(const std::exception *error) {
  qWarning().noquote() << "Adding the entered puzzle failed:"
                       << (error != nullptr ? error->what() : "the game could not be saved");
  state_.setAdding(false);
  if (const AppLocalizations *t = texts()) setErrorText(labels().failure(*t, error));
  refresh();
}

void EditableGridScreen::addToAlbum() {
  // The flag is set from here until the chain has ended, so a second press cannot add the puzzle
  // twice. Each way out of the chain has to clear it.
  if (state_.adding()) return;
  const AppLocalizations *t = texts();
  if (t == nullptr) return;
  // Problems the page can find by itself are shown without starting the engine's search.
  if (auto problem = state_.checkBeforeAdd()) {
    state_.setError(problem);
    refresh();
    return;
  }
  state_.setAdding(true);
  refresh();
  try {
    // Stays empty for a regular grid, so that the built game gets colours just when the regions
    // are the user's own.
    std::optional<std::vector<int>> colorMap;
    if (state_.irregular()) {
      const auto colors = state_.computeColors(static_cast<int>(AppTheme::groupColors().size()));
      colorMap = std::vector<int>(colors.begin(), colors.end());
    }
    // The engine's search may take a while on odd clues: the page stays live meanwhile, and
    // the game is made of the grid as it was when Add was pressed.
    verdicts_.judge(state_.parsedPuzzle(formatId()),
                    [this, payload = rawPayload(), colorMap](import::ImportResult verdict,
                                                             std::exception_ptr error) {
                      if (error) {
                        // The failure arrives as an exception_ptr, because a throw elsewhere could
                        // not reach this page. Rethrowing it here is the way to get at its type
                        // and text.
                        try {
                          std::rethrow_exception(error);
                        } catch (const std::exception &failure) {
                          failAdd(&failure);
                        } catch (...) {
                          failAdd(nullptr);
                        }
                        return;
                      }
                      addJudged(verdict, payload, colorMap);
                    });
  } catch (const std::exception &error) {
    // Covers what is thrown while the puzzle is prepared and handed over; failures of the search
    // itself come through the callback's error.
    failAdd(&error);
  }
}

// Takes over once the verdict is in: a refusal is shown on the page, an accepted puzzle is built,
// the open game is written back, the new one saved and then shown.
void EditableGridScreen::addJudged(const import::ImportResult &verdict, const QString &payload,
                                   const std::optional<std::vector<int>> &colorMap) {
  const AppLocalizations *t = texts();
  if (t == nullptr) {
    state_.setAdding(false);
    refresh();
    return;
  }
  try {
    if (!verdict.accepted()) {
      // A puzzle may be turned down without a stated reason, and then gets the general message.
      setErrorText(verdict.refusal ? labels().refusal(*t, *verdict.refusal)
                                   : t->editableGridCouldNotValidate());
      state_.setAdding(false);
      refresh();
      return;
    }
    widgets::AppScope *scope = widgets::AppScope::of(this);
    // If the page was hidden or taken out of the scope during the search, the add is dropped
    // without a message.
    if (!isVisible() || scope == nullptr) {
      state_.setAdding(false);
      refresh();
      return;
    }
    models::SavedGameStore *store = &scope->store();
    widgets::AlbumHandle *handle = &scope->handle();
    // Looked up now, because the page may no longer exist when the save is done. Session, page
    // stack and window can disappear too, so they are held by pointers that turn null.
    QPointer<models::AlbumSession> session = &scope->session();
    QPointer<widgets::PageStack> root = widgets::PageStack::rootOf(this);
    QPointer<QWidget> host = window();
    const models::SavedGamePtr game =
        import::buildImportedGame(verdict, origin_, payload, colorMap);
    if (!game) {
      setErrorText(t->editableGridCouldNotBuild());
      state_.setAdding(false);
      refresh();
      return;
    }
    // Put together while the catalog is at hand, so the message can still be shown if the page has
    // closed by the time the game is saved.
    const QString message = t->importImportedAs(labels().difficulty(*t, game->difficulty),
                                                labels().variant(*t, game->mapType, game->adjType));
    QPointer<EditableGridScreen> page(this);
    // Captures copies of the locals and not the page itself; it runs after this method has
    // returned.
    const auto saved = [=](const models::FileResult &result) {
      try {
        if (!result.ok()) {
          qWarning().noquote() << "Saving the entered puzzle failed:" << result.error;
          const util::StorageFailure failure(result.kind, result.error);
          if (page) page->failAdd(&failure);
          return;
        }
        // Reached after a successful save, so the exemplar names a game that is in the store.
        store->setExemplar(game->mapType, game->adjType, game->difficulty, game->uuid);
        if (page) page->state_.setAdding(false);
        // Each step tests what it needs by itself: with the page gone, the game is still announced
        // in the window and opened in the album.
        if (host) widgets::showFloatingMessage(host, message);
        if (root && session) handle->showInAlbum(*root, *session, *game);
      } catch (const std::exception &error) {
        if (page) page->failAdd(&error);
      }
    };
    // Showing the game closes the open one: it is written back before anything is stored,
    // and when it cannot be, nothing is.
    handle->writeBackFirst(*session, false)
        .then(session.data(), [=](const models::FileResult &written) {
          if (!written.ok()) {
            qWarning().noquote() << "The open game could not be written back:" << written.error;
            if (!page) return;
            page->state_.setAdding(false);
            // The catalog is asked for again, as the language may have changed while the write was
            // running.
            if (const AppLocalizations *now = page->texts())
              page->setErrorText(
                  now->importOpenGameNotSaved(util::failureMessage(*now, written.kind)));
            page->refresh();
            return;
          }
          // The last asynchronous step: its result goes to saved above, which clears the adding
          // flag or reports the failure.
          store->save(game).then(store, saved);
        });
  } catch (const std::exception &error) {
    failAdd(&error);
  }
}

bool EditableGridScreen::event(QEvent *event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
    // Scope, catalog and window are all found through the parents, so each may appear or change
    // when the page is placed or shown.
    hookDescriber();
    QWidget *host = window();
    if (host != watchedWindow_) {
      // The filter follows the page from window to window; left on the old one, it would go on
      // reacting to the wrong window's size.
      if (watchedWindow_) watchedWindow_->removeEventFilter(this);
      watchedWindow_ = host;
      // A page that is itself the window is recorded but not filtered, since it would then be
      // watching itself.
      if (host != nullptr && host != this) host->installEventFilter(this);
    }
    // The catalog may only now be reachable.
    if (event->type() == QEvent::ParentChange) {
      // A new parent calls for the full restyling, which includes refresh(); for a mere showing
      // the refresh is enough.
      applyTheme();
    } else {
      refresh();
    }
  }
  return QWidget::event(event);
}

bool EditableGridScreen::eventFilter(QObject *watched, QEvent *event) {
  // The switches depend on the width of the window, which can change without the page's own
  // resizeEvent telling it. The event is just observed and goes on to its window.
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) placeToggles(false);
  return QWidget::eventFilter(watched, event);
}

void EditableGridScreen::changeEvent(QEvent *event) {
  // Goes through applyTheme() and not refresh() alone, because the source panel is retranslated
  // there.
  if (event->type() == QEvent::LanguageChange) applyTheme();
  QWidget::changeEvent(event);
}

// Opens a scanned grid for correction. No raw text is passed, so the attach button is offered and
// the payload is written from the clues as they stand when the puzzle is added. The page has no
// parent yet; the caller takes it over.
QWidget *editableGridForScan(const ScannedGrid &grid) {
  std::optional<std::vector<int>> groups;
  if (grid.groups) groups = std::vector<int>(grid.groups->begin(), grid.groups->end());
  return new EditableGridScreen(grid.clues, grid.adjType, models::PuzzleOrigin::camera, grid.title,
                                std::nullopt, grid.sourceImage, groups);
}

}  // namespace screens

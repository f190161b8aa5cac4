#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "models/auto_answer_mode.h"
#include "models/folder_writer.h"
#include "models/json_reader.h"

template <typename T>
class QPromise;

namespace models {

// Speed of the pen and pencil flip and of the auto-answer cascade.
enum class AnimationSpeed { teleport = 0, fast, medium, slow, crawl };
enum class ColorSchemeChoice { earthy = 0, marine, classic, midnight };

std::chrono::milliseconds duration(AnimationSpeed speed);
std::string_view name(AnimationSpeed speed);
std::string_view name(ColorSchemeChoice scheme);
// The value whose name is exactly the text; nothing for any other text.
std::optional<AnimationSpeed> animationSpeedFromName(std::string_view text);
std::optional<ColorSchemeChoice> colorSchemeFromName(std::string_view text);
// The type's name, "." and the value's name, e.g. "AnimationSpeed.crawl".
QString toString(AnimationSpeed speed);
QString toString(ColorSchemeChoice scheme);
QString toString(AutoAnswerMode mode);

// The settings with their defaults and their JSON form.
struct AppSettingsFields {
  bool manualGeneration = false;
  bool soundEffects = true;
  bool winAnimation = true;
  bool leftHandedKeypad = false;
  bool showTimer = false;
  bool showProgress = false;
  bool enableHints = true;
  bool hintArrows = false;
  bool cellHighlighting = true;
  bool splitView = true;
  bool albumSlideshow = false;
  bool bugReporting = false;
  std::optional<QString> language;  // none follows the device
  AutoAnswerMode autoAnswer = AutoAnswerMode::none;
  AnimationSpeed animationSpeed = AnimationSpeed::medium;
  ColorSchemeChoice colorScheme = ColorSchemeChoice::earthy;

  bool operator==(const AppSettingsFields &) const = default;

  // The file's object, keys in file order.
  Json toJson() const;
  // Takes the keys one by one; an absent or null key, or an unknown name, gives the
  // default. A value of another type stops at that key: the keys before it keep what they
  // took, that key and the later ones what they had. Returns that failure.
  std::optional<ReadError> applyJson(const Json &json);
};

// Whether the code names a language of the catalog ("en", "de", ...; case counts).
bool isSupportedLanguage(const QString &code);

// The player's settings for the run, kept in "settings.json" of the storage folder.
// Every setter stores the value, signals changed() and starts a save without waiting for
// it; a failed save goes to the asynchronous error report and to saveFailed(). Saves asked before the file
// has been read wait for it, and the values set meanwhile win over the file's.
class AppSettings : public QObject {
  Q_OBJECT

 public:
  // An empty folder means the default storage folder.
  explicit AppSettings(QString folder = {}, FolderWriter *writer = nullptr,
                       QObject *parent = nullptr);
  ~AppSettings() override;

  const AppSettingsFields &values() const { return values_; }
  bool loaded() const { return loaded_; }
  QString settingsPath() const;
  // The one file it writes in its folder.
  static constexpr const char *kFileName = "settings.json";
  static bool ownsFileName(const QString &name) { return name == QLatin1String(kFileName); }

  void setManualGeneration(bool on);
  void setSoundEffects(bool on);
  void setWinAnimation(bool on);
  void setLeftHandedKeypad(bool on);
  void setShowTimer(bool on);
  void setShowProgress(bool on);
  void setEnableHints(bool on);
  void setHintArrows(bool on);
  void setCellHighlighting(bool on);
  void setSplitView(bool on);
  void setAlbumSlideshow(bool on);
  void setBugReporting(bool on);
  void setLanguage(std::optional<QString> code);
  void setAutoAnswer(AutoAnswerMode mode);
  void setAnimationSpeed(AnimationSpeed speed);
  void setColorScheme(ColorSchemeChoice scheme);

  // Reads the file if there is one and takes its values; always ends loaded, never
  // fails. Later calls give the same future.
  QFuture<void> load();
  // Writes the values of this moment; before the file has been read, once it has.
  QFuture<FileResult> save();
  void markLoaded();

 signals:
  void changed();
  // A save did not reach the disk; the file keeps what it held.
  void saveFailed(const models::FileResult &result);

 private:
  using Change = std::function<void(AppSettingsFields &)>;
  void update(const Change &change);
  void applyFile(const std::optional<Json> &json);

  QString folder_;
  FolderWriter *writer_;
  AppSettingsFields values_;
  bool loaded_ = false;
  std::optional<QFuture<void>> loadResult_;
  // Changes made before the file was read, replayed over its values.
  std::vector<Change> changesBeforeLoad_;
  std::shared_ptr<QPromise<FileResult>> deferredSave_;
};

}  // namespace models

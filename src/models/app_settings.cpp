/*
 * Keeps the user's settings in memory, tells listeners about changes and stores them as one JSON
 * file. Setters go through update, which works before the file has been read: such changes are
 * applied at once, remembered, and replayed over the file's values when load finishes. Saves asked
 * for in that time share one promise and become a single write afterwards. Reading happens off the
 * thread, while values_ and the loading state are changed in the callback bound to this object.
 * Parsing keeps what it could read before the first failing key.
 */
#include "models/app_settings.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QPromise>

#include <array>

#include "util/async_error.h"
#include "util/off_thread.h"
#include "util/supported_locales.h"

namespace models {

namespace {

// The position in each list is the enumerator's value, in both directions, so reordering a list or
// its enum changes what stored names mean.
constexpr std::array<std::string_view, 5> kSpeedNames = {"teleport", "fast", "medium", "slow",
                                                         "crawl"};
constexpr std::array<std::string_view, 4> kSchemeNames = {"earthy", "marine", "classic",
                                                          "midnight"};

template <typename Enum, size_t N>
std::optional<Enum> fromName(const std::array<std::string_view, N> &names, std::string_view text) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

QString printed(const char *type, std::string_view value) {
  return QString::fromLatin1(type) + QLatin1Char('.') +
         QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()));
}

// Reads one enumeration key: text or absent; unknown names give the fallback.
template <typename Enum>
Enum enumKey(JsonObjectReader &reader, const char *key, Enum fallback,
             std::optional<Enum> (*parse)(std::string_view)) {
  std::optional<std::string> text = reader.optionalText(key);
  // An absent key and an unknown name both end in the fallback, so an unknown name does not count
  // as an error.
  if (!text) return fallback;
  return parse(*text).value_or(fallback);
}

std::optional<AutoAnswerMode> autoAnswerFromName(std::string_view text) {
  return autoAnswerModeFromName(text);
}

}  // namespace

std::chrono::milliseconds duration(AnimationSpeed speed) {
  // Same order as kSpeedNames: "teleport" takes no time, "medium" half a second and "crawl" one
  // and a half.
  static constexpr std::array<int, 5> ms = {0, 250, 500, 750, 1500};
  return std::chrono::milliseconds(ms[static_cast<size_t>(speed)]);
}

std::string_view name(AnimationSpeed speed) { return kSpeedNames[static_cast<size_t>(speed)]; }
std::string_view name(ColorSchemeChoice scheme) {
  return kSchemeNames[static_cast<size_t>(scheme)];
}

std::optional<AnimationSpeed> animationSpeedFromName(std::string_view text) {
  return fromName<AnimationSpeed>(kSpeedNames, text);
}

std::optional<ColorSchemeChoice> colorSchemeFromName(std::string_view text) {
  return fromName<ColorSchemeChoice>(kSchemeNames, text);
}

QString toString(AnimationSpeed speed) { return printed("AnimationSpeed", name(speed)); }
QString toString(ColorSchemeChoice scheme) { return printed("ColorSchemeChoice", name(scheme)); }
QString toString(AutoAnswerMode mode) { return printed("AutoAnswerMode", name(mode)); }

// Compares bare language codes, so "de" can match but "de_AT" cannot.
bool isSupportedLanguage(const QString &code) {
  for (const QLocale &locale : util::appSupportedLocales()) {
    if (QLocale::languageToCode(locale.language()) == code) return true;
  }
  return false;
}

Json AppSettingsFields::toJson() const {
  Json json;
  json["splitView"] = splitView;
  json["albumSlideshow"] = albumSlideshow;
  json["manualGeneration"] = manualGeneration;
  json["soundEffects"] = soundEffects;
  json["winAnimation"] = winAnimation;
  json["leftHandedKeypad"] = leftHandedKeypad;
  json["showTimer"] = showTimer;
  json["showProgress"] = showProgress;
  json["enableHints"] = enableHints;
  json["hintArrows"] = hintArrows;
  json["cellHighlighting"] = cellHighlighting;
  json["bugReporting"] = bugReporting;
  json["autoAnswer"] = std::string(name(autoAnswer));
  json["animationSpeed"] = std::string(name(animationSpeed));
  json["colorScheme"] = std::string(name(colorScheme));
  // Null records that no language was chosen, in which case the desktop's language is used at
  // launch.
  json["language"] = language ? Json(language->toStdString()) : Json(nullptr);
  return json;
}

// Reads the keys in a fixed order and stops taking values at the first failure. If "enableHints"
// fails, the flags from "splitView" to "showProgress" have the file's values and all later fields
// keep what they had. The error is returned, but nothing is rolled back.
std::optional<ReadError> AppSettingsFields::applyJson(const Json &json) {
  if (!json.is_object()) return ReadError{"", "not a JSON object"};
  // The fallbacks are the default values and not the fields' present ones, so applying a file does
  // not depend on what was set before.
  const AppSettingsFields defaults;
  JsonObjectReader reader(json);
  // Each key is taken only while no earlier key has failed.
  auto flag = [&reader](const char *key, bool &field, bool fallback) {
    const bool value = reader.optionalBool(key, fallback);
    if (!reader.failed()) field = value;
  };
  flag("splitView", splitView, defaults.splitView);
  flag("albumSlideshow", albumSlideshow, defaults.albumSlideshow);
  flag("manualGeneration", manualGeneration, defaults.manualGeneration);
  flag("soundEffects", soundEffects, defaults.soundEffects);
  flag("winAnimation", winAnimation, defaults.winAnimation);
  flag("leftHandedKeypad", leftHandedKeypad, defaults.leftHandedKeypad);
  flag("showTimer", showTimer, defaults.showTimer);
  flag("showProgress", showProgress, defaults.showProgress);
  flag("enableHints", enableHints, defaults.enableHints);
  flag("bugReporting", bugReporting, defaults.bugReporting);
  flag("hintArrows", hintArrows, defaults.hintArrows);
  flag("cellHighlighting", cellHighlighting, defaults.cellHighlighting);
  // Read into a local first, because a failed read still yields a value, which must not reach the
  // field.
  const AutoAnswerMode mode =
      enumKey(reader, "autoAnswer", defaults.autoAnswer, &autoAnswerFromName);
  if (!reader.failed()) autoAnswer = mode;
  const AnimationSpeed speed =
      enumKey(reader, "animationSpeed", defaults.animationSpeed, &animationSpeedFromName);
  if (!reader.failed()) animationSpeed = speed;
  const ColorSchemeChoice scheme =
      enumKey(reader, "colorScheme", defaults.colorScheme, &colorSchemeFromName);
  if (!reader.failed()) colorScheme = scheme;
  const std::optional<std::string> code = reader.optionalText("language");
  if (reader.failed()) return reader.error();
  // Cleared first, so an absent or unsupported code leaves no choice instead of an older one. This
  // comes after the error check, so a failed read leaves the language alone.
  language.reset();
  if (code && isSupportedLanguage(QString::fromStdString(*code)))
    language = QString::fromStdString(*code);
  return std::nullopt;
}

AppSettings::AppSettings(QString folder, FolderWriter *writer, QObject *parent)
    : QObject(parent),
      folder_(folder.isEmpty() ? defaultStorageFolder() : std::move(folder)),
      writer_(writer ? writer : &FolderWriter::shared()) {}

AppSettings::~AppSettings() = default;

QString AppSettings::settingsPath() const {
  return folder_ + QLatin1Char('/') + QLatin1String(kFileName);
}

// The change is kept as a function and not as a copy of all values, so a replay touches just the
// field that was set. With sound turned off before the read ends, soundEffects stays off while the
// other fields come from the file.
void AppSettings::update(const Change &change) {
  change(values_);
  if (!loaded_) changesBeforeLoad_.push_back(change);
  emit changed();
  // The future is dropped here; a failed write is still announced through saveFailed.
  save();
}

// Like the other setters, this does not compare with the present value, so setting the same value
// again also notifies and saves.
void AppSettings::setManualGeneration(bool on) {
  update([on](AppSettingsFields &f) { f.manualGeneration = on; });
}
void AppSettings::setSoundEffects(bool on) {
  update([on](AppSettingsFields &f) { f.soundEffects = on; });
}
void AppSettings::setWinAnimation(bool on) {
  update([on](AppSettingsFields &f) { f.winAnimation = on; });
}
void AppSettings::setLeftHandedKeypad(bool on) {
  update([on](AppSettingsFields &f) { f.leftHandedKeypad = on; });
}
void AppSettings::setShowTimer(bool on) {
  update([on](AppSettingsFields &f) { f.showTimer = on; });
}
void AppSettings::setShowProgress(bool on) {
  update([on](AppSettingsFields &f) { f.showProgress = on; });
}
void AppSettings::setEnableHints(bool on) {
  update([on](AppSettingsFields &f) { f.enableHints = on; });
}
void AppSettings::setHintArrows(bool on) {
  update([on](AppSettingsFields &f) { f.hintArrows = on; });
}
void AppSettings::setCellHighlighting(bool on) {
  update([on](AppSettingsFields &f) { f.cellHighlighting = on; });
}
void AppSettings::setSplitView(bool on) {
  update([on](AppSettingsFields &f) { f.splitView = on; });
}
void AppSettings::setAlbumSlideshow(bool on) {
  update([on](AppSettingsFields &f) { f.albumSlideshow = on; });
}
void AppSettings::setBugReporting(bool on) {
  update([on](AppSettingsFields &f) { f.bugReporting = on; });
}
// The code is stored unchecked; applyJson drops an unsupported one when the file is read again. No
// value clears the choice.
void AppSettings::setLanguage(std::optional<QString> code) {
  update([code](AppSettingsFields &f) { f.language = code; });
}
void AppSettings::setAutoAnswer(AutoAnswerMode mode) {
  update([mode](AppSettingsFields &f) { f.autoAnswer = mode; });
}
void AppSettings::setAnimationSpeed(AnimationSpeed speed) {
  update([speed](AppSettingsFields &f) { f.animationSpeed = speed; });
}
void AppSettings::setColorScheme(ColorSchemeChoice scheme) {
  update([scheme](AppSettingsFields &f) { f.colorScheme = scheme; });
}

QFuture<void> AppSettings::load() {
  // The first call starts the read, and later calls share its future, so the file is not applied
  // twice.
  if (loadResult_) return *loadResult_;
  // Copied on this thread, so the reading function does not touch the object.
  const QString path = settingsPath();
  const QString folder = folder_;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  loadResult_ = promise->future();
  util::runOffThread(
      this,
      [folder, path]() -> std::optional<Json> {
        // A file that does not exist yet is normal on a first launch: no message is logged and the
        // values stay as they are.
        if (!ensureFolder(folder).ok() || !QFileInfo::exists(path)) return std::nullopt;
        ReadResult<Json> json = readJsonFile(path, file_limits::settings);
        if (!json.ok())
          qDebug().noquote() << QStringLiteral("AppSettings: not read: %1").arg(json.error.text());
        return std::move(json.value);
      },
      [this, promise](std::optional<Json> json) {
        // The values are in place before the promise finishes, so whoever waits for load() sees
        // them.
        applyFile(json);
        promise->finish();
      });
  return *loadResult_;
}

// The file goes in first and the early changes after it; the other way round the file would undo
// what the user just set. An error from applyJson is not passed on, and the keys read before it
// count.
void AppSettings::applyFile(const std::optional<Json> &json) {
  if (json) values_.applyJson(*json);
  for (const Change &change : changesBeforeLoad_) change(values_);
  changesBeforeLoad_.clear();
  markLoaded();
}

void AppSettings::markLoaded() {
  // Must be set before save() below, which would otherwise defer once more and write nothing.
  loaded_ = true;
  changesBeforeLoad_.clear();
  emit changed();
  if (!deferredSave_) return;
  // Taken out of the member before the real save starts. Its callers get the result of that one
  // write, which holds the file's values and all early changes together.
  std::shared_ptr<QPromise<FileResult>> promise = std::move(deferredSave_);
  deferredSave_.reset();
  save().then([promise](FileResult result) {
    promise->addResult(result);
    promise->finish();
  });
}

// Until the file has been read nothing is written, since a write would replace the stored settings
// with defaults. The future returned then finishes only after a load.
QFuture<FileResult> AppSettings::save() {
  if (!loaded_) {
    // One write after the read covers every save asked before it.
    if (!deferredSave_) {
      deferredSave_ = std::make_shared<QPromise<FileResult>>();
      deferredSave_->start();
    }
    return deferredSave_->future();
  }
  // A snapshot taken now: changes made while the write is waiting do not slip into it, and each
  // has a save of its own.
  const Json json = values_.toJson();
  return writer_->write(settingsPath(), [json] { return compactJson(json); })
      .then([self = QPointer<AppSettings>(this)](FileResult result) {
        // Finished on the writer's thread, which is this object's.
        if (!result.ok()) {
          // Reported even when the settings object is gone by the time the write ends; the signal
          // needs the object, hence the QPointer.
          util::reportAsyncError(result.error);
          if (self) emit self->saveFailed(result);
        }
        return result;
      });
}

}  // namespace models

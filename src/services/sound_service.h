#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "util/scheduler.h"

namespace services {

// Packaged sounds, relative to the assets folder beside the executable.
inline constexpr char kTockSound[] = "sounds/tock.wav";
inline constexpr char kApplauseSound[] = "sounds/applause.wav";
inline constexpr char kTadaSound[] = "sounds/tada.wav";

// Logged once per run, under the source "audio", when there is no audio output.
inline constexpr char kNoAudioMessage[] =
    "GStreamer playbin not found (install gst-plugins-base); sounds off";

// One sound player over the packaged assets.
class SoundPlayer {
 public:
  virtual ~SoundPlayer();
  // 0 to 1.
  virtual void setVolume(double volume) = 0;
  // Plays an asset from its start.
  virtual void play(const QString &asset) = 0;
  // Loads an asset without playing it; the error's text when it cannot.
  virtual std::optional<QString> setSource(const QString &asset) = 0;
  // Starts the loaded asset.
  virtual void resume() = 0;
  virtual void stop() = 0;
};

// Where players come from, and whether audio output can be used at all.
class SoundBackend {
 public:
  virtual ~SoundBackend();
  virtual bool audioOutputAvailable() = 0;
  // name tells the players apart ("win", "tock").
  virtual std::unique_ptr<SoundPlayer> makePlayer(const QString &name) = 0;
};

// True when the system lists an audio output.
bool audioOutputAvailable();
// QSoundEffect players over the assets folder beside the executable.
std::unique_ptr<SoundBackend> makeSystemSoundBackend();

// The game screen's sounds: the check key's tock and the win sound, applause for a clean
// win and a fanfare for any other. Whether audio works is asked once; without it no
// player is made and every call does nothing. Each player is made on first use.
class SoundService {
 public:
  SoundService(std::unique_ptr<SoundBackend> backend, util::Scheduler &scheduler);
  ~SoundService();
  SoundService(const SoundService &) = delete;
  SoundService &operator=(const SoundService &) = delete;

  // The run's service over the system backend, made on first use and released when the
  // application object goes.
  static SoundService &instance();
  // Puts another service in its place (tests install one over a recorder); null releases
  // the current one.
  static void install(std::unique_ptr<SoundService> service);

  // Once per run: plays the tock silently for 50 ms so that the first real one is quick.
  void preloadTock();
  // The tock from its start.
  void playTock();
  // Loads the win sound of that kind unless it is the one loaded already.
  void preloadWin(bool clean);
  // Starts the win sound: at once when it is the one loaded, else from the file.
  void playWin(bool clean);

  bool audioOk();
  const std::optional<QString> &preparedWin() const { return preparedWin_; }

 private:
  SoundPlayer *winPlayer();
  SoundPlayer *tockPlayer();
  static QString winSound(bool clean);

  std::unique_ptr<SoundBackend> backend_;
  util::Scheduler &scheduler_;
  QObject lifetime_;  // binds the service's timers to its life
  std::optional<bool> audioOk_;
  std::unique_ptr<SoundPlayer> winAudio_;
  std::unique_ptr<SoundPlayer> tockAudio_;
  std::optional<QString> preparedWin_;
  bool tockPreloaded_ = false;
};

}  // namespace services

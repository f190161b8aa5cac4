/*
 * Plays the tock and the win sound through one player each, made on first use, so that neither
 * replaces what the other has loaded. Each request first passes audioOk, whose answer is kept, and
 * without a player nothing is played. The preload calls do the slow loading ahead of time, and
 * preparedWin_ tells playWin what preloadWin has loaded. The shared service sits in a holder that
 * a Qt post routine empties.
 */
#include "services/sound_service.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <utility>

#include "services/error_log.h"

namespace services {

SoundPlayer::~SoundPlayer() = default;
SoundBackend::~SoundBackend() = default;

bool audioOutputAvailable() { return !QMediaDevices::audioOutputs().isEmpty(); }

namespace {

QString assetPath(const QString &asset) {
  return QCoreApplication::applicationDirPath() + "/assets/" + asset;
}

// The status handler captures this, so a player must stay at one address; makePlayer therefore
// hands it out by pointer.
class EffectPlayer : public SoundPlayer {
 public:
  EffectPlayer() {
    QObject::connect(&effect_, &QSoundEffect::statusChanged, &effect_, [this] {
      if (effect_.status() == QSoundEffect::Error)
        qDebug().noquote() << "SoundService: cannot load" << effect_.source().toString();
    });
  }

  void setVolume(double volume) override { effect_.setVolume(static_cast<float>(volume)); }

  void play(const QString &asset) override {
    effect_.stop();
    load(asset);
    effect_.play();
  }

  std::optional<QString> setSource(const QString &asset) override {
    const QString path = assetPath(asset);
    // QSoundEffect loads in the background, so a missing file is looked for here, while the caller
    // can still be told. A file that exists but cannot be decoded passes, and only the status
    // handler logs it.
    if (!QFileInfo(path).isFile()) return "no such sound file: " + path;
    load(asset);
    return std::nullopt;
  }

  void resume() override { effect_.play(); }
  void stop() override { effect_.stop(); }

 private:
  void load(const QString &asset) {
    // Asking again for the same asset keeps what is loaded, which is what makes preloading pay
    // off.
    if (asset == asset_) return;
    asset_ = asset;
    effect_.setSource(QUrl::fromLocalFile(assetPath(asset)));
  }

  QSoundEffect effect_;
  QString asset_;
};

class SystemBackend : public SoundBackend {
 public:
  bool audioOutputAvailable() override { return services::audioOutputAvailable(); }
  std::unique_ptr<SoundPlayer> makePlayer(const QString &) override {
    return std::make_unique<EffectPlayer>();
  }
};

std::unique_ptr<SoundService> &current() {
  static std::unique_ptr<SoundService> service;
  return service;
}

void releaseCurrent() { current().reset(); }

void watchApplicationEnd() {
  // Players go before the application object, whose destructor runs the routine.
  static bool registered = false;
  // Qt runs a routine once per registration, hence the flag. It stays false while there is no
  // application, so a later call can still register.
  if (registered || !QCoreApplication::instance()) return;
  registered = true;
  qAddPostRoutine(releaseCurrent);
}

}  // namespace

std::unique_ptr<SoundBackend> makeSystemSoundBackend() { return std::make_unique<SystemBackend>(); }

SoundService::SoundService(std::unique_ptr<SoundBackend> backend, util::Scheduler &scheduler)
    : backend_(std::move(backend)), scheduler_(scheduler) {}

// Members go in reverse order of declaration: the players first, then lifetime_, then the backend
// that made them.
SoundService::~SoundService() = default;

SoundService &SoundService::instance() {
  if (!current()) {
    current() = std::make_unique<SoundService>(makeSystemSoundBackend(), util::Scheduler::system());
    watchApplicationEnd();
  }
  return *current();
}

void SoundService::install(std::unique_ptr<SoundService> service) {
  current() = std::move(service);
  watchApplicationEnd();
}

bool SoundService::audioOk() {
  // Unset means not asked yet. A "no" is kept too, so the log gets one entry per service.
  if (!audioOk_) {
    audioOk_ = backend_->audioOutputAvailable();
    if (!*audioOk_) ErrorLog::instance().add(kNoAudioMessage, std::nullopt, "audio");
  }
  return *audioOk_;
}

SoundPlayer *SoundService::winPlayer() {
  if (!audioOk()) return nullptr;
  if (!winAudio_) winAudio_ = backend_->makePlayer("win");
  return winAudio_.get();
}

SoundPlayer *SoundService::tockPlayer() {
  if (!audioOk()) return nullptr;
  if (!tockAudio_) tockAudio_ = backend_->makePlayer("tock");
  return tockAudio_.get();
}

QString SoundService::winSound(bool clean) {
  return QString::fromLatin1(clean ? kApplauseSound : kTadaSound);
}

void SoundService::preloadTock() {
  if (tockPreloaded_) return;
  tockPreloaded_ = true;
  SoundPlayer *player = tockPlayer();
  if (!player) return;
  player->setVolume(0);
  player->play(kTockSound);
  scheduler_.after(
      std::chrono::milliseconds(50),
      [this] {
        if (!tockAudio_) return;
        tockAudio_->stop();
        // playTock sets no volume itself, so the silence has to end here.
        tockAudio_->setVolume(1);
      },
      &lifetime_);
}

void SoundService::playTock() {
  SoundPlayer *player = tockPlayer();
  if (!player) return;
  player->stop();
  player->play(kTockSound);
}

void SoundService::preloadWin(bool clean) {
  const QString path = winSound(clean);
  if (preparedWin_ == path) return;
  preparedWin_ = path;
  SoundPlayer *player = winPlayer();
  if (!player) return;
  // A failed load clears the mark, so playWin takes the full play path and a later preload tries
  // again.
  if (const auto error = player->setSource(path)) {
    qDebug().noquote() << "SoundService.preloadWin: " + *error;
    if (preparedWin_ == path) preparedWin_.reset();
  }
}

void SoundService::playWin(bool clean) {
  const QString path = winSound(clean);
  SoundPlayer *player = winPlayer();
  if (!player) return;
  player->setVolume(1);
  const bool prepared = preparedWin_ == path;
  // The mark serves one win; the next needs another preloadWin to start by resume.
  preparedWin_.reset();
  if (prepared) {
    player->resume();
  } else {
    player->stop();
    player->play(path);
  }
}

}  // namespace services

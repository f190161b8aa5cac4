#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace platform {

// One running instance per user: the first holds a lock in the user's private runtime
// folder and becomes a local server there; later launches hand it their link, or ask it to
// raise its window. A launch that can do neither does not run beside it.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // Longer links are refused.
  static constexpr qsizetype kMaxLinkBytes = 16 * 1024 * 1024;
  // A client that sends nothing further for this long is dropped.
  static constexpr std::chrono::milliseconds kClientTimeout{2000};
  // How long a launch keeps trying to hand over to a running instance that does not answer.
  static constexpr std::chrono::milliseconds kPatience{8000};

  enum class Claim {
    // This launch holds the lock: it is the one instance.
    serving,
    // The running instance confirmed the link (or the raise).
    handedOver,
    // Another instance runs, and the link is longer than a hand-over carries.
    linkTooLong,
    // Another instance holds the lock and did not confirm within the patience.
    notAnswering,
    // The lock file cannot be opened or created.
    noLock,
  };

  // An empty folder means the runtime folder.
  explicit SingleInstance(QString folder = {}, QString name = QStringLiteral("grivelle"),
                          QObject *parent = nullptr);
  ~SingleInstance() override;

  static QString runtimeFolder();
  QString socketPath() const;
  QString lockPath() const;
  // Why the lock file could not be used, after a claim that found it broken.
  const QString &lockError() const { return lockError_; }

  // Takes the lock when no living process holds it, whatever the lock file holds, and then
  // serves; a socket left by an instance that died is removed, only while holding the lock.
  // True while this object holds the lock, also when its server could not listen.
  bool listen();
  bool holdsLock() const { return lockFd_ >= 0; }
  bool listening() const { return server_ != nullptr && server_->isListening(); }

  // Gives the running instance the link (empty: raise the window); true once it confirmed.
  // Blocks for at most the timeout; meant for a launch without a window.
  bool handOver(const QString &link,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;

  // Becomes the one instance, or hands the link over to it: tries again while the running
  // one is slow to answer, and takes the lock over as soon as its holder is gone. Blocks for
  // at most the patience.
  Claim claim(const QString &link, std::chrono::milliseconds patience = kPatience);

 signals:
  void linkReceived(const QString &link);
  void raiseRequested();

 private:
  enum class Lock { taken, held, broken };
  Lock takeLock();
  void serve();
  void accept();

  QString folder_;
  QString name_;
  int lockFd_ = -1;
  QString lockError_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform

#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace platform {

// One running instance per user: the first becomes a local server in the user's private
// runtime folder; later launches hand it their link, or ask it to raise its window.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // Longer links are refused.
  static constexpr qsizetype kMaxLinkBytes = 4096;
  // A client that has not sent its whole message by then is dropped.
  static constexpr std::chrono::milliseconds kClientTimeout{2000};

  // An empty folder means the runtime folder.
  explicit SingleInstance(QString folder = {}, QString name = QStringLiteral("grivelle"),
                          QObject *parent = nullptr);
  ~SingleInstance() override;

  static QString runtimeFolder();
  QString socketPath() const;

  // Becomes the server unless another instance is; a socket left by an instance that died
  // is removed, only while holding the lock.
  bool listen();
  bool listening() const { return server_ != nullptr && server_->isListening(); }

  // Gives the running instance the link (empty: raise the window); true once it
  // confirmed. Blocks for at most the timeout; meant for a launch without a window.
  bool handOver(const QString &link,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;

 signals:
  void linkReceived(const QString &link);
  void raiseRequested();

 private:
  void accept();

  QString folder_;
  QString name_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform

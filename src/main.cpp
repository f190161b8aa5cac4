#include <QApplication>
#include <QThreadPool>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include "app_version.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "models/folder_writer.h"
#include "platform/group_map_installer.h"
#include "platform/single_instance.h"
#include "puzzle/binding/engine_library.h"
#include "puzzle/binding/puzzle_ffi_generation.h"
#include "screens/shell/grivelle_app.h"
#include "services/error_log.h"
#include "util/picture_allocation.h"

using namespace puzzle;
using namespace platform;

namespace {

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT close the windows like the window manager's close button would, so
// the app winds down through its normal path; one that comes during start-up is taken
// once the event loop runs.
void closeOnTerminate(QApplication &app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char byte;
    [[maybe_unused]] ssize_t got = ::read(signalPipe[0], &byte, 1);
    QApplication::closeAllWindows();
    QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// Binds the engine library and installs its group-map files; the reason on failure.
std::optional<QString> startEngine() {
  try {
    engine_library::resolveAll();
    return GroupMapInstaller::initGroupMaps(GroupMapInstaller::processEnvironment(
        [](const QString &folder) { setGroupMapsDir(folder); }));
  } catch (const std::exception &error) {
    return QString::fromUtf8(error.what());
  }
}

void refuseToStart(const QString &reason) {
  const QString message = QStringLiteral("Grivelle cannot start: %1").arg(reason);
  qCritical("%s", qPrintable(message));
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    QMessageBox::critical(nullptr, QStringLiteral("Grivelle"), message);
  }
}

// Tells the player why this launch ends, in the language of the desktop.
void tellAndEnd(const std::function<QString(const AppLocalizations &)> &text) {
  QLocale locale = QLocale::system();
  if (!appLocalizationsDelegate.isSupported(locale)) locale = QLocale(QLocale::English);
  const std::unique_ptr<AppLocalizations> catalog = lookupAppLocalizations(locale);
  const QString message = text(*catalog);
  qCritical("%s", qPrintable(message));
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    QMessageBox::information(nullptr, catalog->appTitle(), message);
  }
}

// The link the app was started with: the first argument that is not an option.
QString startLink() {
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (!arguments[i].startsWith(u'-')) return arguments[i];
  }
  return {};
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  util::setPictureAllocationLimit();
  closeOnTerminate(app);
  services::installErrorLog();
  QApplication::setApplicationName(QStringLiteral("Grivelle"));
  QApplication::setApplicationVersion(appVersionText());
  initAppVersion();

  const QString link = startLink();
  // Only the one instance opens the album: a launch that cannot hand over ends.
  const QString storage = models::defaultStorageFolder();
  SingleInstance instance(SingleInstance::runtimeFolder(), storage);
  switch (instance.claim(link)) {
    case SingleInstance::Claim::serving: break;
    case SingleInstance::Claim::handedOver: return 0;
    case SingleInstance::Claim::linkTooLong:
      tellAndEnd([](const AppLocalizations &l10n) { return l10n.appLinkTooLong(); });
      return 1;
    case SingleInstance::Claim::notAnswering:
      tellAndEnd([](const AppLocalizations &l10n) { return l10n.appAlreadyRunning(); });
      return 1;
    case SingleInstance::Claim::noLock:
      refuseToStart(QStringLiteral("the lock file %1 cannot be used: %2")
                        .arg(instance.lockPath(), instance.lockError()));
      return 1;
  }

  // This process alone writes the album now: what a killed one left half written goes.
  for (const QString &left :
       models::removeLeftTemporaries(storage, storage + QStringLiteral("/queues")))
    qInfo("Removed %s, left by an interrupted write", qPrintable(left));

  if (std::optional<QString> failure = startEngine()) {
    refuseToStart(*failure);
    return 1;
  }

  auto window = std::make_unique<screens::GrivelleApp>();
  window->placeWindow();
  screens::GrivelleApp *shown = window.get();
  QObject::connect(&instance, &SingleInstance::linkReceived, shown,
                   [shown](const QString &text) { shown->handleIncomingUri(text); });
  QObject::connect(&instance, &SingleInstance::raiseRequested, shown, [shown] {
    shown->showNormal();
    shown->raise();
    shown->activateWindow();
  });
  shown->show();
  if (!link.isEmpty()) shown->handleIncomingUri(link);
  const int status = QApplication::exec();
  // The app-wide objects go, workers joined, while the engine library is still bound.
  window.reset();
  // Picture work still running finishes while the engine library is bound.
  QThreadPool::globalInstance()->waitForDone();
  // Files asked to be written are written before the process ends.
  models::FolderWriter::shared().waitForPending();
  return status;
}

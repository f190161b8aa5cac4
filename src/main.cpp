#include <QApplication>
#include <QFileInfo>
#include <QThreadPool>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app_version.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "models/app_settings.h"
#include "models/folder_writer.h"
#include "models/json_reader.h"
#include "models/left_temporaries.h"
#include "platform/group_map_installer.h"
#include "platform/single_instance.h"
#include "puzzle/binding/engine_library.h"
#include "puzzle/binding/puzzle_ffi_generation.h"
#include "screens/shell/app_exit.h"
#include "screens/shell/grivelle_app.h"
#include "services/error_log.h"
#include "util/picture_allocation.h"
#include "util/work_pool.h"

using namespace puzzle;
using namespace platform;

namespace {

// Threads and memory sized to the work, set before any thread starts. Every thread that
// allocates would get a malloc arena of its own, up to eight per core, each reserving 64 MB of
// address space; the app's few busy threads share a handful (a MALLOC_ARENA_MAX in the
// environment rules instead). The toolkit's own pool only splits picture work: two threads
// with small stacks, kept once made, so that later picture work needs no new thread.
void sizeThreadsToTheWork() {
#ifdef __GLIBC__
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, 4);
#endif
  QThreadPool *toolkit = QThreadPool::globalInstance();
  toolkit->setMaxThreadCount(2);
  toolkit->setStackSize(512 * 1024);
  toolkit->setExpiryTimeout(-1);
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

using Text = std::function<QString(const AppLocalizations &)>;

// The player's language: the one chosen in the settings, else the desktop's. Read here,
// before the settings are, so that a launch that ends speaks it too.
QLocale playerLocale(const QString &storage) {
  const models::ReadResult<models::Json> json = models::readJsonFile(
      storage + QStringLiteral("/settings.json"), models::file_limits::settings);
  models::AppSettingsFields settings;
  if (json.ok()) settings.applyJson(*json.value);
  const QLocale locale = settings.language ? QLocale(*settings.language) : QLocale::system();
  return appLocalizationsDelegate.isSupported(locale) ? locale : QLocale(QLocale::English);
}

// Tells the player why this launch ends, in their language; the technical details, when
// there are any, follow in a paragraph of their own.
void tellAndEnd(const QString &storage, const Text &text, const QString &details = {},
                QMessageBox::Icon icon = QMessageBox::Information) {
  const std::unique_ptr<AppLocalizations> catalog = lookupAppLocalizations(playerLocale(storage));
  QString message = text(*catalog);
  if (!details.isEmpty()) message += QStringLiteral("\n\n") + details;
  qCritical("%s", qPrintable(message));
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    QMessageBox box(icon, catalog->appTitle(), message);
    box.exec();
  }
}

void refuseToStart(const QString &storage, const Text &text, const QString &reason) {
  tellAndEnd(storage, text, reason, QMessageBox::Critical);
}

// A launch that holds no lock on the album goes on beside whatever else opened it, so it
// changes nothing there.
void writeNothing(const SingleInstance &instance) {
  models::refuseWrites(QStringLiteral("this launch could not lock the album at %1, so it "
                                      "writes nothing there")
                           .arg(QFileInfo(instance.albumLockPath()).absolutePath()));
  qWarning("The album cannot be locked: nothing will be written to it");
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
  sizeThreadsToTheWork();
  QApplication app(argc, argv);
  util::setPictureAllocationLimit();
  screens::endOnSignals(app);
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
    case SingleInstance::Claim::servingUnlocked: writeNothing(instance); break;
    case SingleInstance::Claim::handedOver: return 0;
    case SingleInstance::Claim::linkTooLong:
      tellAndEnd(storage, [](const AppLocalizations &l10n) { return l10n.appLinkTooLong(); });
      return 1;
    case SingleInstance::Claim::notAnswering:
      tellAndEnd(storage, [](const AppLocalizations &l10n) { return l10n.appAlreadyRunning(); });
      return 1;
    case SingleInstance::Claim::albumElsewhere:
      tellAndEnd(storage,
                 [](const AppLocalizations &l10n) { return l10n.appAlbumInUseElsewhere(); });
      return 1;
    case SingleInstance::Claim::noLock:
      refuseToStart(storage,
                    [](const AppLocalizations &l10n) { return l10n.appStartLockFailed(); },
                    QStringLiteral("the lock file %1 cannot be used: %2")
                        .arg(instance.lockPath(), instance.lockError()));
      return 1;
  }

  // This process alone writes the album now: what a killed one left half written goes.
  if (instance.holdsAlbum()) {
    for (const QString &left :
         models::removeLeftTemporaries(storage, GroupMapInstaller::defaultInstallFolder()))
      qInfo("Removed %s, left by an interrupted write", qPrintable(left));
  }

  if (std::optional<QString> failure = startEngine()) {
    refuseToStart(storage,
                  [](const AppLocalizations &l10n) { return l10n.appStartFilesFailed(); },
                  *failure);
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
  screens::endRun(status, std::move(window), [&instance] { instance.release(); });
}

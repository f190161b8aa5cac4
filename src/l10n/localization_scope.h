#pragma once

#include "l10n/app_localizations.h"

#include <QObject>

#include <memory>

// Holds the catalog for a part of the object tree: AppLocalizations::of finds the
// nearest scope at or above a place. The scope is a child of its host and goes with it.
class LocalizationScope : public QObject {
  Q_OBJECT
 public:
  // Makes `host` a scope for `catalog`, replacing the catalog of a scope it already is.
  static void install(QObject *host, std::shared_ptr<const AppLocalizations> catalog);

  const AppLocalizations *catalog() const { return catalog_.get(); }

 private:
  explicit LocalizationScope(QObject *host) : QObject(host) {}

  std::shared_ptr<const AppLocalizations> catalog_;
};

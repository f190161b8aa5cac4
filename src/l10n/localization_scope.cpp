/*
 * Attaches a catalog to a QObject as a direct child and finds it by walking up the parents, so the
 * nearest scope wins.
 */
#include "l10n/localization_scope.h"

namespace {

LocalizationScope *scopeOf(const QObject *host) {
  return host->findChild<LocalizationScope *>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

void LocalizationScope::install(QObject *host, std::shared_ptr<const AppLocalizations> catalog) {
  LocalizationScope *scope = scopeOf(host);
  // A repeated install reuses the scope, so a host keeps one.
  if (!scope) scope = new LocalizationScope(host);
  scope->catalog_ = std::move(catalog);
}

const AppLocalizations *AppLocalizations::of(const QObject *place) {
  for (const QObject *node = place; node; node = node->parent())
    if (const LocalizationScope *scope = scopeOf(node)) return scope->catalog();
  return nullptr;
}

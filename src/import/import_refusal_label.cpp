/*
 * Maps each import refusal to its catalog sentence; a value outside the enumeration falls past the
 * switch and gets the classifier failure text, so every path returns a sentence.
 */
#include "import/import_refusal_label.h"

#include "l10n/app_localizations.h"

namespace import {

QString localized(const AppLocalizations &catalog, ImportRefusal refusal) {
  switch (refusal) {
    case ImportRefusal::classifierFailed: return catalog.refusalClassifierFailed();
    case ImportRefusal::noSolution: return catalog.refusalNoSolution();
    case ImportRefusal::multipleSolutions: return catalog.refusalMultipleSolutions();
    case ImportRefusal::solverIncomplete: return catalog.refusalSolverIncomplete();
  }
  return catalog.refusalClassifierFailed();
}

}  // namespace import

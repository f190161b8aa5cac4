/*
 * Turns a select word or a count into an index into the cases a message offers. Both choosers try
 * the most specific match first and end in otherOrThrow, so a list without "other" throws only
 * when nothing else matched. For counts, the literal words come before the language's own rule,
 * and no state is kept between calls.
 */
#include "l10n/message_choice.h"

#include <stdexcept>

namespace l10n {
namespace {

constexpr const char *kNoOther = "The 'other' case must be specified";

int indexOf(std::initializer_list<QStringView> cases, QStringView word) {
  int i = 0;
  for (QStringView c : cases) {
    if (c == word) return i;
    ++i;
  }
  return -1;
}

int otherOrThrow(std::initializer_list<QStringView> cases) {
  const int other = indexOf(cases, u"other");
  if (other < 0) throw std::invalid_argument(kNoOther);
  return other;
}

// The last digit decides, except in the teens: 21 gives one and 22 few, while 11 and 12 give many,
// as do 5 and 20.
PluralCategory ukrainian(qint64 n) {
  const qint64 last = n % 10;
  const qint64 lastTwo = n % 100;
  if (last == 1 && lastTwo != 11) return PluralCategory::one;
  if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14)) return PluralCategory::few;
  return PluralCategory::many;
}

QStringView categoryWord(PluralCategory category) {
  switch (category) {
    case PluralCategory::zero: return u"zero";
    case PluralCategory::one: return u"one";
    case PluralCategory::two: return u"two";
    case PluralCategory::few: return u"few";
    case PluralCategory::many: return u"many";
    case PluralCategory::other: break;
  }
  return u"other";
}

}  // namespace

PluralCategory pluralCategory(QStringView language, qint64 count) {
  const qint64 n = count < 0 ? -count : count;
  // Zero is also a multiple of a million, so it is ruled out here; Spanish then gives other for 0.
  const bool millions = n != 0 && n % 1000000 == 0;
  if (language == u"en" || language == u"de")
    return n == 1 ? PluralCategory::one : PluralCategory::other;
  if (language == u"es")
    return n == 1 ? PluralCategory::one : millions ? PluralCategory::many : PluralCategory::other;
  if (language == u"fr")
    return n <= 1 ? PluralCategory::one : millions ? PluralCategory::many : PluralCategory::other;
  if (language == u"uk") return ukrainian(n);
  return PluralCategory::other;
}

int selectCase(QStringView choice, std::initializer_list<QStringView> cases) {
  int found = indexOf(cases, choice);
  if (found < 0) {
    // A qualified word such as "AlbumLevel.slide" is matched by "slide" when the whole word has no
    // case.
    const qsizetype dot = choice.lastIndexOf(u'.');
    if (dot >= 0) found = indexOf(cases, choice.mid(dot + 1));
  }
  return found >= 0 ? found : otherOrThrow(cases);
}

int pluralCase(QStringView language, qint64 count, std::initializer_list<QStringView> cases) {
  // The signed count is compared, so -1 has no exact word, yet English still reaches "one" through
  // its category.
  const QStringView exact = count == 0 ? u"zero" : count == 1 ? u"one" : count == 2 ? u"two" : u"";
  if (!exact.isEmpty()) {
    const int found = indexOf(cases, exact);
    if (found >= 0) return found;
  }
  const PluralCategory category = pluralCategory(language, count);
  int found = indexOf(cases, categoryWord(category));
  if (found < 0 && category == PluralCategory::two) found = indexOf(cases, u"few");
  return found >= 0 ? found : otherOrThrow(cases);
}

}  // namespace l10n

// Select and plural choice, and the plural categories of the six languages.
#include "l10n/message_choice.h"

#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>
#include <string>

namespace {

using l10n::PluralCategory;

// Expected values are positions in the list of cases: blue 0, red 1, other 2. For "a.b.red" no
// case bears the whole name, so the part after the last dot, red, is tried and gives 1.
TEST(SelectCase, PrefersTheExactCaseThenTheLastDottedPartThenOther) {
  struct Row {
    const char16_t *choice;
    int expected;
  };
  const Row rows[] = {
      {u"blue", 0},
      {u"red", 1},
      {u"green", 2},           // no case: other
      {u"LinkColor.blue", 0},  // part after the last dot
      {u"a.b.red", 1},
      {u"red.", 2},  // empty last part names no case
      {u"", 2},
  };
  for (const Row &row : rows)
    EXPECT_EQ(l10n::selectCase(row.choice, {u"blue", u"red", u"other"}), row.expected)
        << QString::fromUtf16(row.choice).toStdString();
  // A case named by the whole dotted choice wins over its last part.
  EXPECT_EQ(l10n::selectCase(u"x.yes", {u"yes", u"x.yes", u"other"}), 1);
}

// A missing other case is no error as long as something matches: "a" gives 0. The exception comes
// when the fallback is needed and absent.
TEST(SelectCase, ThrowsWithoutMatchAndWithoutOther) {
  EXPECT_EQ(l10n::selectCase(u"a", {u"a", u"b"}), 0);
  // Caught by hand because the message is checked as well as the type.
  try {
    l10n::selectCase(u"c", {u"a", u"b"});
    FAIL() << "no exception";
  } catch (const std::invalid_argument &e) {
    EXPECT_STREQ(e.what(), "The 'other' case must be specified");
  }
  // English 5 has the category other, and neither one nor few can stand in for it.
  EXPECT_THROW(l10n::pluralCase(u"en", 5, {u"one", u"few"}), std::invalid_argument);
}

TEST(PluralCategory, OfTheCountsEachLanguageDistinguishes) {
  // Column i of each row below belongs to counts[i], so a count added here needs a value in each
  // row and a new loop bound.
  const qint64 counts[] = {0, 1, 2, 5, 21, 22, 25, 1000000};
  using P = PluralCategory;
  struct Row {
    const char16_t *language;
    PluralCategory expected[8];
  };
  const Row rows[] = {
      {u"en", {P::other, P::one, P::other, P::other, P::other, P::other, P::other, P::other}},
      {u"de", {P::other, P::one, P::other, P::other, P::other, P::other, P::other, P::other}},
      {u"es", {P::other, P::one, P::other, P::other, P::other, P::other, P::other, P::many}},
      {u"fr", {P::one, P::one, P::other, P::other, P::other, P::other, P::other, P::many}},
      {u"ja", {P::other, P::other, P::other, P::other, P::other, P::other, P::other, P::other}},
      {u"uk", {P::many, P::one, P::few, P::many, P::one, P::few, P::many, P::many}},
  };
  for (const Row &row : rows)
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(l10n::pluralCategory(row.language, counts[i]), row.expected[i])
          << QString::fromUtf16(row.language).toStdString() << " " << counts[i];
}

// The last two digits decide before the last one. 11 ends in 1 and 112 in 2, yet both are many;
// 101 and 104 end in 01 and 04, so they are one and few.
TEST(PluralCategory, UkrainianTeensAreMany) {
  for (qint64 n : {11, 12, 13, 14, 111, 112, 20, 100})
    EXPECT_EQ(l10n::pluralCategory(u"uk", n), PluralCategory::many) << n;
  for (qint64 n : {3, 4, 23, 104})
    EXPECT_EQ(l10n::pluralCategory(u"uk", n), PluralCategory::few) << n;
  for (qint64 n : {31, 101, 1001})
    EXPECT_EQ(l10n::pluralCategory(u"uk", n), PluralCategory::one) << n;
}

// The words zero, one and two first stand for the exact counts. Ukrainian 2 has the category few
// but takes two, position 2; 22 is no exact count, so its category few gives position 3. Japanese
// 2 takes two although its category is other.
TEST(PluralCase, ExactZeroOneTwoComeBeforeTheCategory) {
  // cases: 0 zero, 1 one, 2 two, 3 few, 4 many, 5 other
  const std::initializer_list<QStringView> all = {u"zero", u"one",  u"two",
                                                  u"few",  u"many", u"other"};
  struct Row {
    const char16_t *language;
    qint64 count;
    int expected;
  };
  const Row rows[] = {
      {u"en", 0, 0},  {u"en", 1, 1},  {u"en", 2, 2}, {u"en", 5, 5},
      {u"ja", 1, 1},  {u"ja", 2, 2},  {u"uk", 2, 2}, {u"uk", 22, 3},
      {u"uk", 21, 1}, {u"uk", 25, 4}, {u"fr", 0, 0}, {u"es", 1000000, 4},
  };
  for (const Row &row : rows)
    EXPECT_EQ(l10n::pluralCase(row.language, row.count, all), row.expected)
        << QString::fromUtf16(row.language).toStdString() << " " << row.count;
}

TEST(PluralCase, FallsBackToOtherWhenTheCategoryHasNoCase) {
  // Initialized straight from braces, so the array behind the list lives as long as the variable.
  const std::initializer_list<QStringView> oneOther = {u"one", u"other"};
  struct Row {
    const char16_t *language;
    qint64 count;
    int expected;
  };
  // Positions are one 0 and other 1. French 0 finds no zero case, but its category is one, so it
  // gives 0; English 0 falls to other. Spanish 1000000 is many, which has no case here, and gives
  // 1. Japanese 1 takes one as the exact count.
  const Row rows[] = {
      {u"en", 0, 1}, {u"en", 1, 0},  {u"en", 2, 1},       {u"de", 1000000, 1}, {u"fr", 0, 0},
      {u"fr", 1, 0}, {u"fr", 2, 1},  {u"fr", 1000000, 1}, {u"es", 0, 1},       {u"es", 1000000, 1},
      {u"ja", 1, 0}, {u"uk", 21, 0}, {u"uk", 22, 1},      {u"uk", 5, 1},
  };
  for (const Row &row : rows)
    EXPECT_EQ(l10n::pluralCase(row.language, row.count, oneOther), row.expected)
        << QString::fromUtf16(row.language).toStdString() << " " << row.count;
  // Japanese has only other for every count, 1 included, without an explicit one.
  EXPECT_EQ(l10n::pluralCase(u"ja", 1, {u"other"}), 0);
}

}  // namespace

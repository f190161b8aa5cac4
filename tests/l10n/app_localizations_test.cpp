// Choosing a catalog: lookup by locale, the delegate, the supported locales and scopes.
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/app_localizations_en.h"
#include "l10n/localization_scope.h"
#include "util/supported_locales.h"

#include <gtest/gtest.h>

#include <QObject>

#include <stdexcept>
#include <typeinfo>

namespace {

// The region is ignored: de_AT and de_CH both give the catalog named "de", and localeName holds
// the bare language code.
TEST(LookupAppLocalizations, TakesTheLanguageCodeAlone) {
  struct Row {
    const char *locale;
    const char *expected;
  };
  const Row rows[] = {
      {"en", "en"},    {"en_GB", "en"}, {"en_US", "en"}, {"de", "de"},
      {"de_AT", "de"}, {"de_CH", "de"}, {"es_MX", "es"}, {"fr", "fr"},
      {"fr_CA", "fr"}, {"ja_JP", "ja"}, {"uk_UA", "uk"},
  };
  for (const Row &row : rows) {
    const auto catalog = lookupAppLocalizations(QLocale(QString::fromUtf8(row.locale)));
    ASSERT_TRUE(catalog) << row.locale;
    EXPECT_EQ(catalog->localeName, QString::fromUtf8(row.expected)) << row.locale;
  }
}

TEST(LookupAppLocalizations, MakesTheClassOfTheLanguageAndANewObjectEachTime) {
  // Both objects are kept alive together; if the first were freed before the second was made, the
  // same address could come back and the comparison would mean nothing.
  const auto a = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  const auto b = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  EXPECT_NE(a.get(), b.get());
  // Dereferencing gives typeid the dynamic type, so this checks the class that was really made and
  // not the base the pointer is declared with.
  EXPECT_EQ(typeid(*a), typeid(AppLocalizationsEn));
  EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("fr")))->localeName,
            QStringLiteral("fr"));
  // The English catalog made directly, as the bug report's title needs it.
  EXPECT_EQ(AppLocalizationsEn().localeName, QStringLiteral("en"));
  // The parentheses come from the catalog, but the leading v is part of the argument.
  EXPECT_EQ(
      AppLocalizationsEn().appTitleVersion(QStringLiteral("Grivelle"), QStringLiteral("v2.15.7")),
      QStringLiteral("Grivelle (v2.15.7)"));
}

TEST(LookupAppLocalizations, RaisesForUnsupportedLanguages) {
  for (const char *name : {"pt_BR", "iw", "he", "it", "zh_CN"}) {
    try {
      lookupAppLocalizations(QLocale(QString::fromUtf8(name)));
      // Reached only when the lookup returns, which means that no exception was thrown for this
      // language.
      FAIL() << name;
    } catch (const std::invalid_argument &e) {
      // A search limited to position 0 is a test for a prefix. The locale name that follows the
      // quote is left unchecked.
      EXPECT_EQ(std::string(e.what()).rfind(
                    "AppLocalizations.delegate failed to load unsupported locale \"", 0),
                0u)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(
                    "This is likely an issue with the localizations generation tool."),
                std::string::npos);
    }
  }
}

TEST(AppLocalizationsDelegate, SupportsExactlyTheSixLanguages) {
  const AppLocalizationsDelegate &delegate = appLocalizationsDelegate;
  for (const char *name : {"de", "en", "es", "fr", "ja", "uk", "en_GB", "de_AT"})
    EXPECT_TRUE(delegate.isSupported(QLocale(QString::fromUtf8(name)))) << name;
  // "C" is the locale without a language of its own, and it must not fall back to English here.
  for (const char *name : {"pt", "iw", "he", "ru", "C"})
    EXPECT_FALSE(delegate.isSupported(QLocale(QString::fromUtf8(name)))) << name;
  // "iw" is the old code for Hebrew and comes out as "he", so the two names above stand for one
  // language.
  EXPECT_EQ(localeLanguageCode(QLocale(QStringLiteral("iw"))), QStringLiteral("he"));
  EXPECT_EQ(delegate.load(QLocale(QStringLiteral("ja")))->localeName, QStringLiteral("ja"));
  EXPECT_FALSE(delegate.shouldReload(AppLocalizationsDelegate{}));
}

TEST(AppSupportedLocales, EnglishFirstThenTheCatalogOrder) {
  QStringList codes;
  for (const QLocale &locale : util::appSupportedLocales()) codes << localeLanguageCode(locale);
  EXPECT_EQ(codes, (QStringList{"en", "de", "es", "fr", "ja", "uk"}));
  // Both calls must return the same list object, not equal copies.
  EXPECT_EQ(&util::appSupportedLocales(), &util::appSupportedLocales());
  // The catalog order is alphabetical by code. Only the supported locales move English to the
  // front, so code that pairs the two lists by index would mix up languages.
  EXPECT_EQ(AppLocalizations::languageCodes(), (QStringList{"de", "en", "es", "fr", "ja", "uk"}));
}

TEST(AppLocalizations, LanguageNamesAreEachLanguagesOwn) {
  QStringList names;
  for (const QLocale &locale : util::appSupportedLocales())
    names << lookupAppLocalizations(locale)->languageName();
  // Follows the order of the supported locales, so a new language needs its name at the matching
  // place.
  EXPECT_EQ(names, (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch"),
                                QStringLiteral("Español"), QStringLiteral("Français"),
                                QStringLiteral("日本語"), QStringLiteral("Українська")}));
}

TEST(LocalizationScope, OfFindsTheNearestScopeAbove) {
  QObject root;
  // Declared after its parent, so it is destroyed first and removes itself from it. In the other
  // order the parent would try to delete an object on the stack.
  QObject middle(&root);
  QObject leaf(&middle);
  EXPECT_EQ(AppLocalizations::of(&leaf), nullptr);

  std::shared_ptr<const AppLocalizations> en =
      lookupAppLocalizations(QLocale(QStringLiteral("en")));
  std::shared_ptr<const AppLocalizations> de =
      lookupAppLocalizations(QLocale(QStringLiteral("de")));
  LocalizationScope::install(&root, en);
  EXPECT_EQ(AppLocalizations::of(&leaf), en.get());
  // The search includes the object it starts from, not just its parents.
  EXPECT_EQ(AppLocalizations::of(&root), en.get());

  LocalizationScope::install(&middle, de);
  // The nearer scope hides the one on root for everything below middle, while root keeps its own.
  EXPECT_EQ(AppLocalizations::of(&leaf), de.get());
  EXPECT_EQ(AppLocalizations::of(&root), en.get());

  // Installing again replaces the catalog rather than stacking scopes.
  LocalizationScope::install(&middle, en);
  EXPECT_EQ(AppLocalizations::of(&leaf), en.get());
  // Counts direct children only, so a scope further down could not be mistaken for a second one on
  // middle.
  EXPECT_EQ(middle.findChildren<LocalizationScope *>(QString(), Qt::FindDirectChildrenOnly).size(),
            1);
}

}  // namespace

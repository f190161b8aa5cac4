/*
 * Checks how a version text splits into release and build, when package information steps in, and
 * how the settled values appear in titles and the settings footer. The settled version is state
 * shared by the whole program: settleAppVersion replaces what titleVersion, titleBuild and the
 * title functions read, so the order of calls within a test matters.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "app_version.h"
#include "l10n/app_localizations.h"

namespace {

std::unique_ptr<AppLocalizations> catalog(const char *code) {
  return lookupAppLocalizations(QLocale(QString::fromLatin1(code)));
}

// The source gives the same answer on each call; nullopt stands for no package information.
PackageInfoSource packageGives(std::optional<PackageInfo> info) {
  return [info] { return info; };
}

class AppVersion : public ::testing::Test {
 protected:
  // Settled values outlive a test, so without this a later one could start from another test's
  // version.
  void TearDown() override { initAppVersion(); }
};

}  // namespace

TEST_F(AppVersion, ReleaseAndBuildOfVersionTexts) {
  struct Case {
    const char *text;
    const char *release;
    const char *build;
  };
  // The text is cut at its first plus: "1.0+2+3" gives "1.0" and "2+3". A trailing plus counts as
  // no build.
  const Case cases[] = {
      {"2.15.7+6069", "2.15.7", "6069"},
      {"2.15.7", "2.15.7", ""},
      {"2.15.7+", "2.15.7", ""},
      {"1.0+2+3", "1.0", "2+3"},
      {"", "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(detail::releaseNumberOf(QString::fromLatin1(c.text)), QString::fromLatin1(c.release))
        << c.text;
    EXPECT_EQ(detail::buildNumberOf(QString::fromLatin1(c.text)), QString::fromLatin1(c.build))
        << c.text;
  }
}

TEST_F(AppVersion, PackageInformationFillsOnlyAMissingBuild) {
  struct Case {
    const char *text;
    std::optional<PackageInfo> package;
    bool packageThrows;
    const char *version;
    const char *build;
  };
  const PackageInfo installed{QStringLiteral("3.0.1"), QStringLiteral("77")};
  const PackageInfo noVersion{QString(), QStringLiteral("78")};
  // A build in the text keeps the package out entirely, so the first row stays at 2.15.7. Without
  // one the package gives both parts, 3.0.1 and 77, but an empty package version leaves the text's
  // release beside build 78.
  const Case cases[] = {
      {"2.15.7+6069", installed, false, "2.15.7", "6069"},
      {"2.15.7", installed, false, "3.0.1", "77"},
      {"2.15.7", noVersion, false, "2.15.7", "78"},
      {"2.15.7", std::nullopt, false, "2.15.7", ""},
      {"2.15.7", std::nullopt, true, "2.15.7", ""},
  };
  for (const Case &c : cases) {
    PackageInfoSource source = packageGives(c.package);
    // A throwing source has to end like an absent one, with the exception kept inside
    // settleAppVersion.
    if (c.packageThrows)
      source = []() -> std::optional<PackageInfo> { throw std::runtime_error("no"); };
    // The rows share the settled state, so each call must overwrite both values: the fourth
    // expects an empty build right after 78.
    detail::settleAppVersion(QString::fromLatin1(c.text), source);
    EXPECT_EQ(titleVersion(), QString::fromLatin1(c.version)) << c.text;
    EXPECT_EQ(titleBuild(), QString::fromLatin1(c.build)) << c.text;
  }
}

TEST_F(AppVersion, TitlesAndFooter) {
  const auto en = catalog("en");
  const auto de = catalog("de");
  initAppVersion();
  EXPECT_EQ(appBarTitle(*en),
            en->appTitleVersion(en->appTitle(), en->appTitleBuild("v2.15.7", "6069")));
  // The flag drops the build from the title although it is known.
  EXPECT_EQ(appBarTitle(*en, true), en->appTitleVersion(en->appTitle(), "v2.15.7"));
  // Spelled out because the checks against the catalog would still pass if its wording changed.
  EXPECT_EQ(appBarTitle(*en), QStringLiteral("Grivelle (v2.15.7 build 6069)"));
  EXPECT_EQ(appBarTitle(*de),
            de->appTitleVersion(de->appTitle(), de->appTitleBuild("v2.15.7", "6069")));
  // The report title takes no catalog and is expected in English.
  EXPECT_EQ(reportTitle(), appBarTitle(*en));
  EXPECT_EQ(versionFooter(*en),
            en->settingsVersionFooter(en->appTitle(), "v2.15.7", QStringLiteral("6069"), "yes",
                                      "2026-10-13T15:05+0000", "yes"));
  EXPECT_FALSE(appBarTitle(*en).contains(u'+'));
  // The footer's time holds a plus of its own in "+0000", so only a plus after the build is ruled
  // out here.
  EXPECT_FALSE(versionFooter(*en).contains(QStringLiteral("6069+")));

  // With no build and an empty source, the title leaves the build out while the footer shows a
  // question mark.
  detail::settleAppVersion(u"2.15.7", {});
  EXPECT_EQ(appBarTitle(*en), QStringLiteral("Grivelle (v2.15.7)"));
  EXPECT_EQ(appBarTitle(*de), de->appTitleVersion(de->appTitle(), "v2.15.7"));
  EXPECT_EQ(versionFooter(*en),
            en->settingsVersionFooter(en->appTitle(), "v2.15.7", QStringLiteral("?"), "yes",
                                      "2026-10-13T15:05+0000", "yes"));
  EXPECT_TRUE(versionFooter(*de).contains(QStringLiteral("?")));
}

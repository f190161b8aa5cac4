/*
 * Checks how help pages are filtered, linked and looked up, first on small made-up input and then
 * on the pages in the source tree. Parametrized suites run the passage filter for each map type
 * and sort links into help pages, external links and neither. A temporary asset folder shows when
 * a translation is used and when English takes its place. The last fixture reads the real pages as
 * plain text, compares the languages, follows the links from the index and looks the pages up in
 * the built manifest. It needs the source and build folders named by the macros.
 */
#include "screens/help/help_page.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace screens;
using puzzle::SudokuMapType;

namespace {

// A page with one passage of each marking; every passage names itself in its text.
const QString kMarkedPage = QStringLiteral(
    "<html><body><p>unmarked</p>"
    "<div data-map=\"square\"><p>square</p>"
    "<span data-map=\"either\">either-in-square</span></div>"
    "<div data-map=\"irregular\"><p>irregular</p>"
    "<span data-map=\"irregular\">irregular-in-irregular</span></div>"
    "<p data-map=\"either\">either</p>"
    "<p data-map=\"Square\">capital</p>"
    "<ul><li data-map=\"square\">square-in-list</li><li>plain-item</li></ul>"
    "</body></html>");

// Each entry has to equal the complete text of one element in the marked page, or shownPassages
// cannot find it.
const std::vector<std::string> kPassages = {
    "unmarked", "square",  "either-in-square", "irregular", "irregular-in-irregular",
    "either",   "capital", "square-in-list",   "plain-item"};

// Looks for each name between > and <, so that only a complete element text counts. "square" is
// therefore not found in "square-in-list" or in the attribute data-map="square". The filter has to
// leave such text directly inside its element for this to work.
std::set<std::string> shownPassages(const QString &html) {
  std::set<std::string> shown;
  for (const std::string &passage : kPassages) {
    const QRegularExpression word(QStringLiteral(">%1<").arg(QString::fromStdString(passage)));
    if (word.match(html).hasMatch()) shown.insert(passage);
  }
  return shown;
}

// One map type, or none, with the exact set of passages that remain. A passage too many fails as
// much as one too few.
struct MapCase {
  // Becomes part of the test name, where GoogleTest accepts only letters, digits and underscores.
  const char *name;
  std::optional<SudokuMapType> map;
  std::set<std::string> shown;
};

class SelectMapBlocks : public ::testing::TestWithParam<MapCase> {};

TEST_P(SelectMapBlocks, KeepsOnlyTheWantedPassagesAndWhatIsUnmarked) {
  EXPECT_EQ(shownPassages(selectMapBlocks(kMarkedPage, GetParam().map)), GetParam().shown);
}

// "either" passages show only when no map type is given. "either-in-square" is in no set: without
// a map type its square parent is dropped, and for square its own mark drops it. "capital" is in
// no set either, so a mark that is not known, here one with a capital letter, hides its passage.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectMapBlocks,
    ::testing::Values(MapCase{"none", std::nullopt, {"unmarked", "either", "plain-item"}},
                      MapCase{"square",
                              SudokuMapType::square,
                              {"unmarked", "square", "square-in-list", "plain-item"}},
                      MapCase{"irregular",
                              SudokuMapType::irregular,
                              {"unmarked", "irregular", "irregular-in-irregular", "plain-item"}}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(SelectMapBlocksText, PageWithoutMarksKeepsItsTextAndLetters) {
  // Mixes umlauts, a multiplication sign, Japanese, an entity and a link, so that a loss in
  // parsing or writing the page out again shows up.
  const QString page = QStringLiteral(
      "<html><head><meta charset=\"utf-8\"></head><body><h1>Hilfe</h1>"
      "<p>Größe 3×3 &amp; 数独 <a href=\"play.html\">play</a></p></body></html>");
  for (const auto map : {std::optional<SudokuMapType>{}, std::optional{SudokuMapType::square}}) {
    const QString out = selectMapBlocks(page, map);
    // The entity has to come out as &amp; again, not as a bare ampersand.
    EXPECT_TRUE(out.contains(QStringLiteral("Größe 3×3 &amp; 数独"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("<a href=\"play.html\">play</a>")));
  }
}

TEST(SelectMapBlocksText, FragmentAndBrokenMarkupStillFilter) {
  // An unquoted attribute, paragraphs without end tags and a div left open. In HTML the second p
  // closes the first, so the dropped passage has to end before "kept".
  const QString out =
      selectMapBlocks(QStringLiteral("<p data-map=square>gone<p>kept<div data-map=\"either\">"),
                      SudokuMapType::irregular);
  EXPECT_FALSE(out.contains(QStringLiteral("gone")));
  EXPECT_TRUE(out.contains(QStringLiteral("kept")));
}

// What the two link tests should answer. No case expects both to be true, and both false means
// that the link is neither a help page nor an external link.
struct LinkCase {
  const char *link;
  bool page;
  bool external;
};

class HelpLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(HelpLinks, SortsTheLink) {
  const QString link = QString::fromUtf8(GetParam().link);
  EXPECT_EQ(isHelpPageLink(link), GetParam().page);
  EXPECT_EQ(isExternalHelpLink(link), GetParam().external);
}

// A page link is a bare file name ending in lower-case .html, with no folder and no fragment. An
// external link is https with a host or mailto with an address, so plain http, file and the empty
// string are neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpLinks,
    ::testing::Values(LinkCase{"index.html", true, false},
                      LinkCase{"hint_steps-2.html", true, false},
                      LinkCase{"a/b.html", false, false}, LinkCase{"../index.html", false, false},
                      LinkCase{"X.HTML", false, false}, LinkCase{"index.html#top", false, false},
                      LinkCase{"http://grivelle.example/", false, false},
                      LinkCase{"https://grivelle.example/p", false, true},
                      LinkCase{"https:///nohost", false, false}, LinkCase{"https:", false, false},
                      LinkCase{"mailto:help@grivelle.example", false, true},
                      LinkCase{"mailto:", false, false}, LinkCase{"#section", false, false},
                      LinkCase{"", false, false}, LinkCase{"file:///etc/passwd", false, false}));

// An asset folder with an English and a German page, the manifest listing what is asked.
class HelpLookup : public ::testing::Test {
 protected:
  // The texts differ, so a result tells which file was read. No manifest is written here, because
  // each test chooses its own or goes without.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    write(QStringLiteral("assets/help/index.html"), "english index");
    write(QStringLiteral("assets/help/de/index.html"), "deutscher Index");
    write(QStringLiteral("assets/help/play.html"), "english play");
    write(QStringLiteral("assets/help/de/play.html"), "deutsch spielen, nicht gelistet");
  }
  // The path is relative to the temporary folder. Parent folders are made first, because opening a
  // QFile does not create them, and the file is closed when the function returns, before a test
  // reads it. A failed ASSERT leaves only this helper, not the test that called it.
  void write(const QString &path, const QByteArray &text) {
    const QString full = dir_.filePath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Converts to std::string so that results compare with plain literals. An empty optional means
  // that no page was found.
  std::optional<std::string> load(const QString &page, const QString &language) {
    auto text = loadHelpPageNow(platform::AssetStore(dir_.path()), page, language);
    if (!text) return std::nullopt;
    return text->toStdString();
  }
  QTemporaryDir dir_;
};

TEST_F(HelpLookup, ListedTranslationWinsElseTheEnglishPage) {
  // The German play page is on disk but left out here, so asking for it has to give the English
  // one. The manifest decides, not the presence of the file.
  write(QStringLiteral("assets/manifest.txt"),
        "assets/help/index.html\nassets/help/de/index.html\nassets/help/play.html\n");
  EXPECT_EQ(load(QStringLiteral("index.html"), QStringLiteral("de")), "deutscher Index");
  EXPECT_EQ(load(QStringLiteral("index.html"), QStringLiteral("en")), "english index");
  EXPECT_EQ(load(QStringLiteral("play.html"), QStringLiteral("de")), "english play");
  EXPECT_EQ(load(QStringLiteral("index.html"), QStringLiteral("fr")), "english index");
  EXPECT_EQ(load(QStringLiteral("missing.html"), QStringLiteral("de")), std::nullopt);
}

TEST_F(HelpLookup, UnreadableManifestFallsBackToEnglish) {
  // There is no manifest yet, so the German page is passed over although the file exists.
  EXPECT_EQ(load(QStringLiteral("index.html"), QStringLiteral("de")), "english index");
  QDir().mkpath(dir_.filePath(QStringLiteral("assets/manifest.txt")));  // a folder, not a file
  EXPECT_EQ(load(QStringLiteral("index.html"), QStringLiteral("de")), "english index");
}

TEST(AssetStorePaths, StayInsideTheAssets) {
  for (const char *path : {"assets/help/index.html", "assets/help/de/a.html"})
    EXPECT_TRUE(platform::AssetStore::isSafePath(QString::fromUtf8(path))) << path;
  // The rule is stricter than not leaving the folder. "assets//index.html" and "assets/help/./x"
  // would still resolve inside it, yet an empty segment and a dot segment are refused just like a
  // climb, an absolute path, a backslash or a drive letter.
  for (const char *path : {"assets/help/../../etc/passwd", "/etc/passwd", "help/index.html",
                           "assets//index.html", "assets/help/./x", "assets\\help", "C:/x"})
    EXPECT_FALSE(platform::AssetStore::isSafePath(QString::fromUtf8(path))) << path;
}

// The pages that ship: the same names in every language, links to pages that exist, only
// known markings, and all of them listed in the manifest the build wrote.
class ShippedHelp : public ::testing::Test {
 protected:
  // Lists the files of one folder without its subfolders, so the English list does not pick up the
  // translations below it. Sorting by name lets two lists be compared with ==.
  static QStringList pages(const QString &folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    return names;
  }
  const QString help_ = QStringLiteral(GRIVELLE_SOURCE_DIR "/assets/help");
  // English is not listed because its pages lie directly in help_. Adding a language here also
  // changes the factor 6 in the manifest test.
  const QStringList languages_ = {QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("fr"),
                                  QStringLiteral("ja"), QStringLiteral("uk")};
};

TEST_F(ShippedHelp, EveryLanguageHasTheSamePages) {
  const QStringList english = pages(help_);
  ASSERT_TRUE(english.contains(QStringLiteral("index.html")));
  // Guards the comparison below, which would also hold between empty lists.
  ASSERT_GE(english.size(), 5);
  for (const QString &language : languages_)
    EXPECT_EQ(pages(help_ + u'/' + language), english) << language.toStdString();
}

TEST_F(ShippedHelp, LinksReachPagesOrTheSystemAndMarksAreKnown) {
  const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
  const QRegularExpression mark(QStringLiteral("data-map=\"([^\"]*)\""));
  QStringList folders{help_};
  for (const QString &language : languages_) folders << help_ + u'/' + language;
  for (const QString &folder : folders) {
    for (const QString &page : pages(folder)) {
      QFile file(folder + u'/' + page);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(file.readAll());
      const std::string where = (folder + u'/' + page).toStdString();
      for (auto it = href.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        // The target is looked up in the folder of the page itself, so a translation has to ship
        // the pages it links to and cannot lean on the English ones.
        if (isHelpPageLink(target))
          EXPECT_TRUE(QFile::exists(folder + u'/' + target))
              << where << " " << target.toStdString();
        else
          EXPECT_TRUE(isExternalHelpLink(target)) << where << " " << target.toStdString();
      }
      // A misspelt mark would hide its passage for every map type, as the capital letter does in
      // the filter test, so only the three exact words pass.
      for (auto it = mark.globalMatch(text); it.hasNext();) {
        const QString value = it.next().captured(1);
        EXPECT_TRUE(value == u"square" || value == u"irregular" || value == u"either")
            << where << " " << value.toStdString();
      }
    }
  }
}

// Every page can be reached from the index by its links, in every language, and a
// translation links to the same pages as the English one.
TEST_F(ShippedHelp, EveryPageIsReachedFromTheIndexAndLinksLikeTheEnglish) {
  // Captures only bare page names. External links do not match and so take no part in the walk or
  // the comparison.
  const QRegularExpression href(QStringLiteral("href=\"([A-Za-z0-9_-]+\\.html)\""));
  // Returns the linked pages as a set, so a translation may repeat or reorder its links. EXPECT is
  // used because ASSERT cannot leave a lambda that returns a value. A page that does not open is
  // reported and counts as having no links.
  const auto linksOf = [&](const QString &folder, const QString &page) {
    QFile file(folder + u'/' + page);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    std::set<QString> targets;
    for (auto it = href.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
      targets.insert(it.next().captured(1));
    return targets;
  };
  QStringList folders{help_};
  for (const QString &language : languages_) folders << help_ + u'/' + language;
  for (const QString &folder : folders) {
    const std::string where = folder.toStdString();
    std::set<QString> reached{QStringLiteral("index.html")};
    // The pages still to be visited. A page is queued only when it is new to the reached set, so
    // the walk ends even though pages link back to each other.
    QStringList open{QStringLiteral("index.html")};
    while (!open.isEmpty()) {
      for (const QString &target : linksOf(folder, open.takeFirst())) {
        if (reached.insert(target).second) open << target;
      }
    }
    for (const QString &page : pages(folder)) {
      EXPECT_TRUE(reached.count(page)) << where << ": nothing leads to " << page.toStdString();
      // The English folder is the reference, so comparing it with itself is skipped.
      if (folder != help_) {
        EXPECT_EQ(linksOf(folder, page), linksOf(help_, page))
            << where << " " << page.toStdString();
      }
    }
  }
}

TEST_F(ShippedHelp, BuiltManifestListsEveryPage) {
  const platform::AssetStore built(QStringLiteral(GRIVELLE_BIN_DIR));
  QDirIterator it(help_, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
  int count = 0;
  while (it.hasNext()) {
    // Turns the file into the name that the asset store uses, so play.html in the de folder
    // becomes assets/help/de/play.html.
    const QString path = QStringLiteral("assets/help/") + QDir(help_).relativeFilePath(it.next());
    EXPECT_TRUE(built.has(path)) << path.toStdString();
    EXPECT_TRUE(built.read(path).has_value()) << path.toStdString();
    ++count;
  }
  // Six is English plus the five translations. A page in a folder that languages_ does not name
  // would make the count too high.
  EXPECT_EQ(count, 6 * pages(help_).size());
}

}  // namespace

// The help pages against the catalog of their language: a name a page sets in <b> is a
// text of that catalog, no page uses a word the catalog has replaced, and the page text
// keeps the catalog's typography.
#include "catalog_json.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace {

using catalog_json::Json;
using catalog_json::kLanguages;
using catalog_json::readCatalog;
using catalog_json::TypographyRule;
using catalog_json::typographyRules;

// Words the pages once used where the app says something else; a name quoted in <b>
// is judged against the catalog instead.
const std::map<std::string, std::vector<const char16_t *>> kReplacedTerms = {
    {"en",
     {u"\\bpen\\b", u"\\bpencil\\b(?! marks?)", u"map type", u"adjacency", u"\\btap",
      u"\\btouch\\b", u"\\brestart", u"colour"}},
    {"de",
     {u"\\bTipps?\\b", u"\\btipp(e|st|t)\\b", u"Häuser", u"quadratisch", u"unregelmäßig",
      u"\\bKarten?", u"Nachbarschaft", u"Neustart", u"Berühren", u"Tastatur\\b",
      u"\\b(Blei)?[Ss]tift"}},
    {"es",
     {u"\\bcajas?\\b", u"\\bcasas?\\b", u"solitario", u"dígito", u"reinici", u"\\btoca\\b",
      u"\\btoques?\\b", u"\\bmapas?\\b", u"adyacencia", u"bolígrafo", u"lápiz",
      u"esquemas? de color"}},
    {"fr",
     {u"\\bmaisons?\\b", u"clavier", u"\\b[Aa]nnuler\\b", u"\\btouch(ez|er)\\b", u"\\bcartes?\\b",
      u"adjacence", u"stylo", u"crayon", u"jeux de couleurs", u"chronomètre",
      u"s\u2019affichent depuis"}},
    {"ja",
     {u"数独", u"パズル", u"取り込", u"正方形", u"不規則", u"色付きブロック", u"(?<!フル)ハウス",
      u"自動解答", u"リスタート", u"答え合わせ", u"マップ", u"隣接", u"タップ", u"ペン", u"鉛筆",
      u"進行ドット"}},
    {"uk",
     {u"неправильн\\w*\\s+(головоломк|област|фігур|судоку)", u"будин", u"\\bголі\\b", u"скасув",
      u"перезапуск", u"дотик", u"торкн", u"\\bмап", u"суміжн", u"ручк", u"олів", u"област",
      u"головоломк"}},
};

// Handles decimal and hexadecimal references, so &#160; and &#xA0; both become a no-break space,
// plus the five named entities below. Other named entities stay as written. A number becomes a
// single UTF-16 unit, which covers code points up to U+FFFF.
QString decodeEntities(QString text) {
  static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9A-Fa-f]+);"));
  QString out;
  // End of the last reference copied; the text between it and the next match is taken over
  // unchanged.
  qsizetype from = 0;
  for (const QRegularExpressionMatch &m : numeric.globalMatch(text)) {
    out += text.mid(from, m.capturedStart() - from);
    out += QChar(char16_t(m.captured(2).toUInt(nullptr, m.captured(1).isEmpty() ? 10 : 16)));
    from = m.capturedEnd();
  }
  // The rest after the last reference, or the whole text when there was none.
  out += text.mid(from);
  out.replace(QStringLiteral("&nbsp;"), QStringLiteral("\u00A0"));
  out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
  // This comes last so that &amp;lt; ends as the visible text &lt; and isn't decoded a second time
  // into <.
  out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return out;
}

// The text a reader sees, one line per block: inline tags vanish, every other tag ends
// a line.
QStringList blocksOf(QString html) {
  // Comments must go before the tags: in one that holds markup, the tag pattern would stop at the
  // first > and leave the commented words behind as text. The dot has to match newlines for
  // comments that span lines.
  static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                          QRegularExpression::DotMatchesEverythingOption);
  // The \b keeps <br> and <body> from passing as <b>, so they still end a line.
  static const QRegularExpression inlineTag(QStringLiteral("</?(b|a|i|em|strong|span)\\b[^>]*>"));
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  html.remove(comment);
  html.remove(inlineTag);
  html.replace(tag, QStringLiteral("\n"));
  QStringList blocks;
  // A newline in the page source splits as well, so a paragraph wrapped in the file comes out as
  // several blocks.
  for (const QString &line : html.split(QLatin1Char('\n'))) {
    // Entities are decoded after the tags are gone; otherwise an escaped &lt;b&gt; would be
    // removed as markup.
    const QString text = decodeEntities(line).trimmed();
    if (!text.isEmpty()) blocks << text;
  }
  return blocks;
}

// Finds <b> without attributes and returns the contents in page order, repeats included. Nothing
// is trimmed and inner tags stay, so a name must equal its catalog text to the character, case and
// spaces included.
QStringList quotedNames(const QString &html) {
  static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"),
                                       QRegularExpression::DotMatchesEverythingOption);
  QStringList names;
  for (const QRegularExpressionMatch &m : bold.globalMatch(html))
    names << decodeEntities(m.captured(1));
  return names;
}

// The texts a page may quote. Entries whose key starts with @ are left out, and so is a key that
// has an @ companion: with both "x" and "@x" present, neither counts. The remaining values must be
// strings, or get throws.
QSet<QString> plainTexts(const Json &catalog) {
  QSet<QString> texts;
  for (const auto &[key, value] : catalog.items())
    if (key.front() != '@' && !catalog.contains("@" + key))
      texts.insert(QString::fromStdString(value.get<std::string>()));
  return texts;
}

// Everything wrong with one page of a language, one line per fault.
std::vector<std::string> pageFaults(const std::string &language, const QString &html,
                                    const Json &catalog) {
  // Faults are added in a fixed order: unknown names, then replaced terms in the order of their
  // list, then block by block the counter followed by the typography rules. The fixture test
  // compares by position, so reordering these steps breaks its expectations.
  std::vector<std::string> faults;
  const QSet<QString> texts = plainTexts(catalog);
  for (const QString &name : quotedNames(html))
    if (!texts.contains(name))
      faults.push_back("quotes \"" + name.toStdString() + "\", which is no text of the catalog");

  static const QRegularExpression bold(QStringLiteral("<b>.*?</b>"),
                                       QRegularExpression::DotMatchesEverythingOption);
  // An ellipsis stands in for a quoted name, so the name can't match a replaced term and the words
  // on either side of it don't become neighbours. The copy leaves html intact for the block checks
  // below, which do include quoted names.
  const QString unquoted = QString(html).replace(bold, QStringLiteral("\u2026"));
  // Joining with newlines lets a term written with \s+ match across a line break.
  const QString prose = blocksOf(unquoted).join(QLatin1Char('\n'));
  for (const char16_t *term : kReplacedTerms.at(language)) {
    const QRegularExpression pattern(
        QString::fromUtf16(term),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Only the first hit is taken, so a term is reported at most once per page, however often it
    // occurs.
    const QRegularExpressionMatch m = pattern.match(prose);
    if (m.hasMatch())
      faults.push_back("uses the replaced term \"" + m.captured().toStdString() + "\"");
  }

  // A slideshow counter is written as the app shows it, which the typography then passes.
  QString position = QRegularExpression::escape(
      QString::fromStdString(catalog["slideshowPosition"].get<std::string>()));
  // escape has put a backslash before the braces, so the placeholders are searched for in that
  // form. A catalog text "{position} / {total}" becomes a pattern that matches "3 / 12" but not
  // "3/12".
  position.replace(QStringLiteral("\\{position\\}"), QStringLiteral("\\d+"));
  position.replace(QStringLiteral("\\{total\\}"), QStringLiteral("\\d+"));
  const QRegularExpression asShown(position);
  // Accepts either solidus with or without spaces. Whatever it still finds after the app's own
  // form has been replaced is written differently, such as "3/12" where the app puts spaces.
  static const QRegularExpression counter(QStringLiteral("\\d+\\s*[/\uFF0F]\\s*\\d+"));
  for (QString block : blocksOf(html)) {
    // The replacement must come before both checks. In Japanese, "3 / 12" would otherwise break
    // the rules on ASCII spaces and the ASCII solidus.
    block.replace(asShown, QStringLiteral("#"));
    if (const QRegularExpressionMatch m = counter.match(block); m.hasMatch())
      faults.push_back("counts \"" + m.captured().toStdString() + "\" unlike the app");
    // A page has no catalog key, so the exceptions of a rule play no part here. A rule adds at
    // most one fault per block.
    for (const TypographyRule &rule : typographyRules(QString::fromStdString(language)))
      if (rule.forbidden.match(block).hasMatch())
        faults.push_back(std::string(rule.what) + " in \"" + block.toStdString() + "\"");
  }
  return faults;
}

// English pages lie directly in the help folder, those of other languages in a subfolder named by
// the language code.
QString helpFolder(const std::string &language) {
  const QString help = QStringLiteral(GRIVELLE_SOURCE_DIR "/assets/help");
  return language == "en" ? help : help + u'/' + QString::fromStdString(language);
}

TEST(HelpPages, QuoteTheirCatalogAndKeepItsWordsAndTypography) {
  for (const char *language : kLanguages) {
    const Json catalog = readCatalog(language);
    const QDir folder(helpFolder(language));
    // entryList doesn't descend into subfolders, so the English run doesn't pick up the translated
    // pages.
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    // A missing or empty folder fails here instead of passing with no page read. Like the open
    // check below, it ends the whole test, whereas page faults are collected and the loop goes on.
    ASSERT_FALSE(pages.isEmpty()) << language;
    for (const QString &page : pages) {
      QFile file(folder.filePath(page));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
      for (const std::string &fault :
           pageFaults(language, QString::fromUtf8(file.readAll()), catalog))
        ADD_FAILURE() << language << "/" << page.toStdString() << ": " << fault;
    }
  }
}

// A page snippet and what pageFaults must report for it. An empty fault list demands that nothing
// is found.
struct FixtureCase {
  const char *language;
  const char16_t *page;
  std::vector<std::string> faults;  // the start of each fault found, in order
};

// The snippets are judged against the real catalogs, so changing a label there can break a case:
// "Undo" has to be an English text and "Restart" must not be one. "設定 · 表示" shows the counting:
// its two spaces give one fault, and the middle dot follows because its rule comes later.
TEST(HelpPages, FindTheFaultsOfSmallPages) {
  const FixtureCase cases[] = {
      {"en", u"<p>Click <b>Undo</b>, <b>Check</b> or <b>Beyond Hell</b>.</p>", {}},
      {"en", u"<p>Click <b>Restart</b> to begin again.</p>", {"quotes \"Restart\""}},
      {"en", u"<p>The pen writes answers.</p>", {"uses the replaced term \"pen\""}},
      // A quoted name is judged by the catalog alone, even where it reads like a replaced term.
      {"de", u"<p>Mit <b>Tippen</b> wird das Feld gefüllt.</p>", {}},
      {"de", u"<p>Die Glühbirne gibt <b>Tipps</b>.</p>", {"quotes \"Tipps\""}},
      {"de", u"<p>Die Glühbirne gibt Tipps.</p>", {"uses the replaced term \"Tipps\""}},
      {"de", u"<p>Klicke auf \"Prüfen\".</p>", {"quotes other than"}},
      {"ja", u"<p>「<b>タップ</b>」のとき</p>", {}},
      {"ja", u"<p>マスをタップします。</p>", {"uses the replaced term"}},
      {"ja", u"<p>Grivelle は 9 マス</p>", {"ASCII space"}},
      // The slideshow counter as the app writes it, "3 / 12", and nothing else.
      {"ja", u"<p>「3 / 12」のような表示</p>", {}},
      {"ja", u"<p>「3\uFF0F12」のような表示</p>", {"counts \"3\uFF0F12\" unlike the app"}},
      {"ja", u"<p>設定・表示</p>", {}},
      {"ja", u"<p>設定 · 表示</p>", {"ASCII space", "middle dot"}},
      {"fr", u"<p>Cliquez sur <b>Défaire</b> : c\u2019est tout.</p>", {"no no-break space"}},
      {"fr", u"<p>Cliquez sur <b>Annuler</b>\u00A0: c'est tout.</p>", {"straight apostrophe"}},
      // "неправильна головоломка" reads as a faulty puzzle, and "головоломка" is no word of
      // the catalog either.
      {"uk",
       u"<p>Це неправильна головоломка.</p>",
       {"uses the replaced term", "uses the replaced term"}},
      {"uk", u"<p>Розв'язуйте <b>Фігурне</b>.</p>", {"straight apostrophe"}},
      {"uk", u"<p>Фігура з 9 клітинок, блок 3×3, слайд 3 / 12 показує.</p>", {"plain space"}},
      {"uk", u"<p>Фігура з 9\u00A0клітинок.</p>", {}},
      {"fr", u"<p>En mode «<b>Toucher</b>», c\u2019est tout.</p>", {"angle quotes"}},
      {"es", u"<p>Usa <b>Deshacer</b> o <b>Rehacer</b>. ¿Y ahora?</p>", {}},
      {"es",
       u"<p>Haz clic en un dígito. Y ahora?</p>",
       {"uses the replaced term", "question without"}},
  };
  // Keeps a parsed catalog for the later cases of the same language, so its file is read once.
  std::map<std::string, Json> catalogs;
  for (const FixtureCase &c : cases) {
    if (!catalogs.count(c.language)) catalogs[c.language] = readCatalog(c.language);
    const QString page = QString::fromUtf16(c.page);
    const std::vector<std::string> found = pageFaults(c.language, page, catalogs[c.language]);
    // The counts must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(found.size(), c.faults.size()) << c.language << " " << page.toStdString();
    // rfind with position 0 can match only at the start, so a result of 0 means the fault begins
    // with the expected words.
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_EQ(found[i].rfind(c.faults[i], 0), 0u) << found[i];
  }
}

}  // namespace

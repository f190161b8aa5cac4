// The generator refuses broken catalogs and accepts sound ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The folder macro must expand to a string literal, because the compiler joins it to the program
// name here.
const char *kGenerator = GRIVELLE_BIN_DIR "/grivelle_l10n_gen";

// Holds one key of each shape the broken cases damage: a plain text, a plural, a select and a text
// led by {lead}. The "@" entries declare which parameters a key may use; the German catalog has
// none and is checked against these.
Json templateCatalog() {
  return Json::parse(R"({
      "title": "Hello",
      "itemCount": "{n, plural, one{{n} item} other{{n} items}}",
      "@itemCount": {"parameters": [{"name": "n", "type": "int"}]},
      "kindName": "{k, select, a{Alpha} other{Other}}",
      "@kindName": {"parameters": [{"name": "k", "type": "String"}]},
      "linkLead": "{lead} — {x} fits.",
      "@linkLead": {"parameters": [{"name": "lead", "type": "String"}, {"name": "x", "type": "int"}]}
    })");
}

Json germanCatalog() {
  return Json::parse(R"({
      "title": "Hallo",
      "itemCount": "{n, plural, one{{n} Ding} other{{n} Dinge}}",
      "kindName": "{k, select, a{Alpha} other{Anderes}}",
      "linkLead": "{lead} – {x} passt."
    })");
}

struct GeneratorRun {
  int exitCode = -1;
  QString errors;
  QString outDir;
};

// Runs the generator over both catalogs and returns its exit code, its error text and the folder
// it was told to write to. That folder lies inside dir, so dir must outlive checks on the written
// files. The English path is passed twice, once as the template and once among the catalogs to
// generate.
GeneratorRun runGenerator(const QTemporaryDir &dir, const Json &en, const Json &de) {
  auto write = [&](const QString &name, const Json &json) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The text reaches the disk at the latest when file is destroyed as the lambda returns, which
    // is before the process starts.
    file.write(QByteArray::fromStdString(json.dump(2)));
    return file.fileName();
  };
  const QString enPath = write(QStringLiteral("en.json"), en);
  const QString dePath = write(QStringLiteral("de.json"), de);
  GeneratorRun run;
  run.outDir = dir.filePath(QStringLiteral("out"));
  QProcess process;
  process.start(
      QString::fromUtf8(kGenerator),
      {QStringLiteral("--template"), enPath, QStringLiteral("--out"), run.outDir, enPath, dePath});
  // Also false when the process never started, so such a run fails here and does not rest on its
  // exit code.
  EXPECT_TRUE(process.waitForFinished(60000));
  run.exitCode = process.exitCode();
  run.errors = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TEST(L10nGenerator, AcceptsASoundCatalogAndWritesEveryClass) {
  QTemporaryDir dir;
  const GeneratorRun run = runGenerator(dir, templateCatalog(), germanCatalog());
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  for (const char *name :
       {"app_localizations.h", "app_localizations_en.h", "app_localizations_en.cpp",
        "app_localizations_de.h", "app_localizations_de.cpp"})
    EXPECT_TRUE(QFile::exists(run.outDir + QStringLiteral("/l10n/") + QString::fromUtf8(name)))
        << name;
}

struct BrokenCase {
  const char *what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*breakIt)(Json &de);
  const char *expected;
};

// Each row damages one key of a sound German catalog and names a fragment the error text must
// contain. In the undeclared argument row, other{{m} Dinge} uses m while itemCount declares n
// alone. The two lead rows differ: one moves {lead} off the front, the other keeps it there but
// follows it with the long dash of the English text.
const BrokenCase kBrokenCases[] = {
    {"missing key", [](Json &de) { de.erase("title"); }, "de.json: lacks key title"},
    {"extra key", [](Json &de) { de["subtitle"] = "Extra"; }, "de.json: has extra key subtitle"},
    {"undeclared argument",
     [](Json &de) { de["itemCount"] = "{n, plural, one{{n} Ding} other{{m} Dinge}}"; },
     "uses argument 'm', which the key does not declare"},
    {"argument in a plain text", [](Json &de) { de["title"] = "Hallo {name}"; },
     "uses argument 'name'"},
    {"dropped argument", [](Json &de) { de["linkLead"] = "{lead} – passt."; },
     "drops argument 'x', which every case needs"},
    {"select without other", [](Json &de) { de["kindName"] = "{k, select, a{Alpha} b{Beta}}"; },
     "the choice on 'k' has no other case"},
    {"plural without other",
     [](Json &de) { de["itemCount"] = "{n, plural, one{{n} Ding} few{{n} Dinge}}"; },
     "the choice on 'n' has no other case"},
    {"lead not first", [](Json &de) { de["linkLead"] = "{x} passt {lead}."; },
     "must begin with its marker"},
    {"lead with the English dash", [](Json &de) { de["linkLead"] = "{lead} — {x} passt."; },
     "must begin with its marker and \" – \""},
    {"unterminated choice",
     [](Json &de) { de["kindName"] = "{k, select, a{Alpha} other{Anderes}"; },
     "de.json: kindName:"},
    {"unknown plural case", [](Json &de) { de["itemCount"] = "{n, plural, =1{eins} other{{n}}}"; },
     "unknown plural case"},
    {"unknown constant", [](Json &de) { de["title"] = "Hallo {$homePage}"; },
     "unknown configuration constant"},
};

TEST(L10nGenerator, RefusesEachKindOfBrokenCatalog) {
  for (const BrokenCase &c : kBrokenCases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row, so a header written in one run cannot be mistaken for the output
    // of the next.
    QTemporaryDir dir;
    Json de = germanCatalog();
    c.breakIt(de);
    const GeneratorRun run = runGenerator(dir, templateCatalog(), de);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.expected))) << run.errors.toStdString();
    // A refusal must leave no main header behind, or a build could go on with partial output.
    EXPECT_FALSE(QFile::exists(run.outDir + QStringLiteral("/l10n/app_localizations.h")));
  }
}

// The counterpart of the dropped argument row. There x vanishes from a text without cases and the
// catalog is refused; here one{ein Ding} omits n while other still uses it, which is accepted.
TEST(L10nGenerator, AcceptsACaseThatLeavesOutAnArgumentOtherCasesUse) {
  QTemporaryDir dir;
  Json de = germanCatalog();
  de["itemCount"] = "{n, plural, one{ein Ding} other{{n} Dinge}}";
  const GeneratorRun run = runGenerator(dir, templateCatalog(), de);
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
}

}  // namespace

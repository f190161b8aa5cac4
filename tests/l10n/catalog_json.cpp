#include "catalog_json.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace catalog_json {

Json readCatalog(const char *language) {
  const QString folder = qEnvironmentVariableIsSet("GRIVELLE_L10N_DIR")
                             ? qEnvironmentVariable("GRIVELLE_L10N_DIR")
                             : QStringLiteral(GRIVELLE_SOURCE_DIR "/src/l10n");
  QFile file(QStringLiteral("%1/%2.json").arg(folder, QString::fromUtf8(language)));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  return Json::parse(file.readAll().toStdString());
}

QStringList literalPieces(QString message) {
  static const QRegularExpression argument(QStringLiteral(R"(\{\$?[A-Za-z]\w*\})"));
  static const QRegularExpression header(QStringLiteral(R"(\{\w+, (select|plural),\s*)"));
  static const QRegularExpression caseWord(QStringLiteral(R"(\s*[^\s{}]+\{)"));
  message.replace(argument, QStringLiteral("\uFFFC"));
  message.replace(header, QStringLiteral("\u0001"));
  message.replace(caseWord, QStringLiteral("\u0001"));
  message.replace(QLatin1Char('}'), QChar(0x0001));
  return message.split(QChar(0x0001), Qt::SkipEmptyParts);
}

}  // namespace catalog_json

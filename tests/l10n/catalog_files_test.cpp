// The catalog files: the same 414 keys in every language, and each language's typography.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

const char *kLanguages[] = {"de", "en", "es", "fr", "ja", "uk"};

Json readCatalog(const char *language)
{
    QFile file(QStringLiteral(GRIVELLE_SOURCE_DIR "/src/l10n/%1.json").arg(QString::fromUtf8(language)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language;
    return Json::parse(file.readAll().toStdString());
}

QStringList keysOf(const Json &json)
{
    QStringList keys;
    for (const auto &[key, value] : json.items())
        if (key.front() != '@')
            keys << QString::fromStdString(key);
    return keys;
}

TEST(CatalogFiles, EveryLanguageHasTheSameKeys)
{
    const Json en = readCatalog("en");
    const QStringList keys = keysOf(en);
    EXPECT_EQ(keys.size(), 414);
    int messages = 0;
    for (const QString &key : keys)
        messages += en.contains((QStringLiteral("@") + key).toStdString()) ? 1 : 0;
    EXPECT_EQ(messages, 106);
    EXPECT_EQ(keys.size() - messages, 308);
    for (const char *language : kLanguages) {
        const QStringList other = keysOf(readCatalog(language));
        EXPECT_EQ(QSet<QString>(other.begin(), other.end()), QSet<QString>(keys.begin(), keys.end())) << language;
        EXPECT_EQ(other.size(), 414) << language;
    }
}

// The literal pieces of a message, split where arguments and choices stand; an argument
// inside a piece reads as U+FFFC.
QStringList literalPieces(QString message)
{
    static const QRegularExpression argument(QStringLiteral(R"(\{\$?\w+\})"));
    static const QRegularExpression header(QStringLiteral(R"(\{\w+, (select|plural),)"));
    static const QRegularExpression caseWord(QStringLiteral(R"([^\s{}]+\{)"));
    message.replace(argument, QStringLiteral("\uFFFC"));
    message.replace(header, QStringLiteral("\u0001"));
    message.replace(caseWord, QStringLiteral("\u0001"));
    message.replace(QLatin1Char('}'), QChar(0x0001));
    return message.split(QChar(0x0001), Qt::SkipEmptyParts);
}

struct Rule {
    const char *what;
    QRegularExpression forbidden;  // matched against each literal piece
    QSet<QString> exceptions;      // keys allowed to break the rule
};

QRegularExpression re(const char16_t *pattern)
{
    return QRegularExpression(QString::fromUtf16(pattern));
}

std::vector<Rule> rulesFor(const QString &language)
{
    if (language == u"en")
        return {
            {"em dash without a space on each side", re(u"[^ ]\u2014|\u2014[^ ]"), {}},
            {"en dash", re(u"\u2013"), {}},
            {"space before an ellipsis, or three dots", re(u" \u2026|\\.\\.\\."), {}},
            {"typographic quotes", re(u"[\u2018\u2019\u201C\u201D\u201E\u00AB\u00BB]"), {}},
        };
    return {};
}

TEST(CatalogFiles, TypographyOfEachLanguage)
{
    for (const char *language : kLanguages) {
        const QString code = QString::fromUtf8(language);
        const std::vector<Rule> rules = rulesFor(code);
        const Json json = readCatalog(language);
        for (const auto &[key, value] : json.items()) {
            if (key.front() == '@')
                continue;
            const QString name = QString::fromStdString(key);
            for (const Rule &rule : rules) {
                if (rule.exceptions.contains(name))
                    continue;
                for (const QString &piece : literalPieces(QString::fromStdString(value.get<std::string>())))
                    EXPECT_FALSE(rule.forbidden.match(piece).hasMatch())
                        << language << " " << key << ": " << rule.what << " in \"" << piece.toStdString() << "\"";
            }
        }
    }
}

}  // namespace

#pragma once

#include <QString>
#include <QStringView>

namespace import::detail {

// The whitespace of ECMAScript's \s: WhiteSpace and LineTerminator, including U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
constexpr bool isTextSpace(char16_t c) {
  switch (c) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case u'\u00a0':
    case u'\u1680':
    case u'\u2028':
    case u'\u2029':
    case u'\u202f':
    case u'\u205f':
    case u'\u3000':
    case u'\ufeff': return true;
    default: return c >= u'\u2000' && c <= u'\u200a';
  }
}

// The same set as a character class body for QRegularExpression.
inline constexpr const char *kTextSpaceClass =
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}\\x{FEFF}";

inline QStringView trimmedText(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isTextSpace(text[begin].unicode())) ++begin;
  while (end > begin && isTextSpace(text[end - 1].unicode())) --end;
  return text.sliced(begin, end - begin);
}

inline QStringView leftTrimmedText(QStringView text) {
  qsizetype begin = 0;
  while (begin < text.size() && isTextSpace(text[begin].unicode())) ++begin;
  return text.sliced(begin);
}

}  // namespace import::detail

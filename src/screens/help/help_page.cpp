/*
 * Finds and reads packaged help pages, cuts out the passages meant for another kind of map, and
 * sorts links into help pages and outside addresses. A page's text goes through loadHelpPageNow
 * first and then through selectMapBlocks, which parses it, removes elements and writes it out
 * again. The functions share only a constant pattern, so the result depends on the arguments and
 * the asset store alone.
 */
#include "screens/help/help_page.h"

#include <QRegularExpression>
#include <QUrl>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/xpath.h>

#include <memory>
#include <unordered_set>
#include <vector>

namespace screens {

namespace {

// The whole name must match: "play.html" passes, while "de/play.html" and "play.html#top" do not.
// The pattern is compiled once, on first use.
const QRegularExpression &bareHelpPage() {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+\\.html$"));
  return pattern;
}

// "either" is a value of its own, not a wildcard: a block marked "either" is dropped when the
// wanted value is "square".
const char *wantedMap(std::optional<puzzle::SudokuMapType> mapType) {
  if (!mapType) return "either";
  return *mapType == puzzle::SudokuMapType::square ? "square" : "irregular";
}

struct DocFree {
  void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct XPathContextFree {
  void operator()(xmlXPathContext *context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree {
  void operator()(xmlXPathObject *object) const { xmlXPathFreeObject(object); }
};

// Walks up from the parent, so a node does not count as lying inside itself.
bool liesInside(const xmlNode *node, const std::unordered_set<const xmlNode *> &removed) {
  for (const xmlNode *up = node->parent; up != nullptr; up = up->parent)
    if (removed.contains(up)) return true;
  return false;
}

}  // namespace

QString helpAssetPath(const QString &page, const QString &languageCode) {
  if (languageCode == u"en") return QStringLiteral("assets/help/") + page;
  return QStringLiteral("assets/help/") + languageCode + u'/' + page;
}

std::optional<QString> loadHelpPageNow(const platform::AssetStore &assets, const QString &page,
                                       const QString &languageCode) {
  // Starts from the English path, so a page without a translation still loads.
  QString path = helpAssetPath(page);
  if (languageCode != u"en") {
    const QString translated = helpAssetPath(page, languageCode);
    if (assets.has(translated)) path = translated;
  }
  const auto bytes = assets.read(path);
  if (!bytes) return std::nullopt;
  return QString::fromUtf8(*bytes);
}

QString selectMapBlocks(const QString &html, std::optional<puzzle::SudokuMapType> mapType) {
  const QByteArray text = html.toUtf8();
  // The owners are declared as document, context, result, and C++ destroys them in reverse, so
  // nothing outlives the tree it points into.
  std::unique_ptr<xmlDoc, DocFree> doc(
      htmlReadMemory(text.constData(), static_cast<int>(text.size()), nullptr, "UTF-8",
                     HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
  if (!doc) return html;
  std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(doc.get()));
  if (!context) return html;
  std::unique_ptr<xmlXPathObject, XPathObjectFree> found(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>("//*[@data-map]"), context.get()));
  if (!found) return html;

  const char *wanted = wantedMap(mapType);
  std::vector<xmlNode *> doomed;
  std::unordered_set<const xmlNode *> removed;
  const xmlNodeSet *nodes = found->nodesetval;
  for (int i = 0; nodes != nullptr && i < nodes->nodeNr; ++i) {
    xmlNode *node = nodes->nodeTab[i];
    // A nested match goes away with its removed ancestor; listing it as well would free it twice.
    // This relies on outer elements coming before inner ones in the node set.
    if (liesInside(node, removed)) continue;
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>("data-map"));
    const bool keep =
        value != nullptr && xmlStrEqual(value, reinterpret_cast<const xmlChar *>(wanted));
    // xmlGetProp hands back a copy that the caller must free, whether the element is kept or not.
    xmlFree(value);
    if (keep) continue;
    removed.insert(node);
    doomed.push_back(node);
  }
  // The result set still points at the nodes, so it is released before any of them is freed.
  found.reset();
  for (xmlNode *node : doomed) {
    // xmlFreeNode does not detach a node, so without the unlink its parent and siblings would keep
    // pointers to freed memory.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  }

  // Written out as UTF-8, so letters stay letters rather than entities.
  xmlOutputBuffer *out = xmlAllocOutputBuffer(nullptr);
  if (out == nullptr) return html;
  htmlDocContentDumpFormatOutput(out, doc.get(), "UTF-8", 0);
  xmlOutputBufferFlush(out);
  // The content belongs to the output buffer, so it is copied into the string before the buffer is
  // closed.
  QString result = QString::fromUtf8(reinterpret_cast<const char *>(xmlOutputBufferGetContent(out)),
                                     static_cast<qsizetype>(xmlOutputBufferGetSize(out)));
  xmlOutputBufferClose(out);
  return result;
}

bool isHelpPageLink(const QString &link) { return bareHelpPage().match(link).hasMatch(); }

bool isExternalHelpLink(const QString &link) {
  // Strict mode makes a malformed link invalid where the default mode would try to repair it.
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid()) return false;
  if (url.scheme() == u"https") return !url.host().isEmpty();
  // A mailto link has no host; its address sits in the path.
  if (url.scheme() == u"mailto") return !url.path().isEmpty();
  return false;
}

}  // namespace screens

#pragma once

#include <QFuture>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace util {

// Whether a share button is offered.
inline constexpr bool canUseShareSheet = true;

// The mail link that carries a share: no address, the subject then the body (the link),
// each percent-encoded.
QUrl shareMailUrl(const QUrl &link, const QString &subject);

// The program that hands a link to the desktop's handler for its scheme. It gets the
// arguments, then the link, and exits with 0 once a handler has taken the link. Without a
// program the link goes to the toolkit's desktop services.
struct LinkOpener {
  QString program;
  QStringList arguments;
};

// xdg-open on the search path, where the desktop has one.
LinkOpener systemLinkOpener();

// Hands the link to the system's sharing: without a share sheet on this system, a new
// e-mail in the user's mail program. `origin` is the share button's rectangle on the
// screen. The result fails when no mail program takes the link (the opener cannot be
// started or exits with a failure), which is learnt without blocking; nobody needs to wait.
QFuture<void> shareLink(const QUrl &link, const QString &subject,
                        const std::optional<QRect> &origin = std::nullopt,
                        const LinkOpener &opener = systemLinkOpener());

}  // namespace util

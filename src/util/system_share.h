#pragma once

#include <QFuture>
#include <QRect>
#include <QString>
#include <QUrl>

#include <optional>

namespace util {

// Whether a share button is offered.
inline constexpr bool canUseShareSheet = true;

// The mail link that carries a share: no address, the subject then the body (the link),
// each percent-encoded.
QUrl shareMailUrl(const QUrl &link, const QString &subject);

// Hands the link to the system's sharing: without a share sheet on this system, a new
// e-mail in the user's mail program. `origin` is the share button's rectangle on the
// screen. The result fails when the mail program cannot be started; nobody needs to wait.
QFuture<void> shareLink(const QUrl &link, const QString &subject,
                        const std::optional<QRect> &origin = std::nullopt);

}  // namespace util

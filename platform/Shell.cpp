/*
 * Opens URLs through a function tests can set, and through the desktop when none is set.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace vornakel {

namespace {
UrlOpener& urlOpener()
{
    static UrlOpener opener;
    return opener;
}
} // namespace

void setUrlOpenerForTesting(UrlOpener opener) { urlOpener() = std::move(opener); }

bool openUrl(const std::string& url)
{
    if (urlOpener())
        return urlOpener()(url);
    // Strict parsing rejects malformed text rather than correcting it.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

} // namespace vornakel

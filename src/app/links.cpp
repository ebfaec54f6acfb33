#include "app/links.h"

#include <QDesktopServices>
#include <utility>

namespace glintrow {
namespace {

LinkOpener& Catcher() {
  static LinkOpener opener;
  return opener;
}

}  // namespace

void OpenLink(const QUrl& url) {
  if (Catcher())
    Catcher()(url);
  else
    QDesktopServices::openUrl(url);
}

LinkOpener SetLinkOpenerForTests(LinkOpener opener) {
  return std::exchange(Catcher(), std::move(opener));
}

}  // namespace glintrow

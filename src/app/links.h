// Hands a file or an address to the desktop to open (browser, mail program). The
// result is not examined: a link that cannot be opened shows no message.
#pragma once

#include <QUrl>
#include <functional>

namespace glintrow {

void OpenLink(const QUrl& url);

// Tests catch the links instead of launching programs. Returns the previous catcher;
// an empty one hands links to the desktop again.
using LinkOpener = std::function<void(const QUrl&)>;
LinkOpener SetLinkOpenerForTests(LinkOpener opener);

}  // namespace glintrow

// Hands a file or an address to the desktop to open (browser, mail program). When it
// cannot be opened -- no program for it, a missing file -- the standard error box
// says so, naming the file's path or the address.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace glintrow {

// The opening runs on by itself; a failure is reported when the desktop's opener has
// ended, with the box over `parent` (or, if that is gone or hidden by then, over the
// nearest shown window above it).
void OpenLink(QWidget* parent, const QUrl& url);

// The error box's text for a link that could not be opened.
QString LinkFailureText(const QUrl& url);

// Tests catch the links instead of launching programs; the catcher answers whether
// the link opened. Returns the previous catcher; an empty one hands links to the
// desktop again.
using LinkOpener = std::function<bool(const QUrl&)>;
LinkOpener SetLinkOpenerForTests(LinkOpener opener);

// The program that opens links on the desktop ("xdg-open"); tests point it elsewhere.
// Returns the previous one.
QString SetLinkProgramForTests(QString program);

}  // namespace glintrow

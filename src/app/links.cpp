/*
 * Passes a link to the installed catcher, or else to a separate opener program. The catcher
 * answers at once; the program is started without waiting, and its result comes later through the
 * QProcess signals. Either way a failure ends in ReportFailure, which has to cope with a parent
 * widget that is gone by then.
 */
#include "app/links.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QWidget>
#include <utility>

#include "app/error_box.h"

namespace glintrow {
namespace {

LinkOpener& Catcher() {
  static LinkOpener opener;
  return opener;
}

QString& Program() {
  static QString program = QStringLiteral("xdg-open");
  return program;
}

void ReportFailure(const QPointer<QWidget>& parent, const QUrl& url) {
  // Null once the widget has been destroyed; the loop then does nothing and the box gets no
  // parent.
  QWidget* over = parent.data();
  while (over && !over->isVisible()) over = over->parentWidget();
  ShowErrorBox(over, LinkFailureText(url).toStdString());
}

}  // namespace

QString LinkFailureText(const QUrl& url) {
  const QString what = url.isLocalFile() ? url.toLocalFile() : url.toString();
  return QStringLiteral("Cannot open ") + what;
}

void OpenLink(QWidget* parent, const QUrl& url) {
  const QPointer<QWidget> owner(parent);
  if (Catcher()) {
    if (!Catcher()(url)) ReportFailure(owner, url);
    return;
  }
  // xdg-open reports failure only through its exit code (and on stderr), so it is
  // watched until it ends; it usually ends as soon as the browser or mail program
  // has been started.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProgram(Program());
  // A local file goes as a plain path, so a space in its name stays a space; other addresses go
  // percent-encoded. Each is a single argument, with no shell to split it.
  process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Leaving the program says nothing about links still being opened.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process,
                   [process] { process->disconnect(); });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, owner, url](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;  // finished follows
                     // Cuts off both handlers, so one link gives at most one error box.
                     process->disconnect();
                     ReportFailure(owner, url);
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::finished, process,
                   [process, owner, url](int code, QProcess::ExitStatus status) {
                     process->disconnect();
                     if (status != QProcess::NormalExit || code != 0) ReportFailure(owner, url);
                     process->deleteLater();
                   });
  // Started last, so both handlers are in place before a failure can be signalled.
  process->start();
}

LinkOpener SetLinkOpenerForTests(LinkOpener opener) {
  return std::exchange(Catcher(), std::move(opener));
}

QString SetLinkProgramForTests(QString program) {
  return std::exchange(Program(), std::move(program));
}

}  // namespace glintrow

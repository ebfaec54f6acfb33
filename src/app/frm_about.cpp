/*
 * Fills a fixed-size box on the plain button face with the product name, two gem pictures, the
 * version and two clickable addresses. A click on an address runs the label's callback, which
 * calls the dialog's click method inside an error guard and opens the link. The sprites are read
 * only during construction.
 */
#include "app/frm_about.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "app/controls.h"
#include "app/error_box.h"
#include "app/fonts.h"
#include "app/links.h"
#include "engine/types.h"
#include "render/sprites.h"

namespace glintrow {
namespace {

// A label that acts on a click: the button goes down and comes up again over it.
class LinkLabel : public QLabel {
 public:
  LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
      : QLabel(text, parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, kBlue);
    setPalette(palette);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Any other button pressed in between clears the flag, and the click no longer counts.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the label that got the press, even when the pointer has left it, so
    // the position is checked: dragging away cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Cleared before the callback, which may open a message box and process further events.
    pressed_ = false;
    event->accept();
    if (click) onClick_();
  }

 private:
  std::function<void()> onClick_;
  bool pressed_ = false;
};

// Sets no font, so the text takes the dialog's font; the size must therefore be computed with the
// parent already set.
QLabel* PlainLabel(QWidget* parent, const QString& text, QPoint at) {
  auto* label = new QLabel(text, parent);
  label->adjustSize();
  label->move(at);
  return label;
}

QLabel* GemPicture(QWidget* parent, const QImage& gem, QPoint at) {
  auto* picture = new QLabel(parent);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Masked pixels are transparent: the button face shows through them.
  picture->setPixmap(QPixmap::fromImage(gem));
  // The pictures placed at y 12 and 36 are 25 pixels high, so they share row 36.
  picture->setGeometry(QRect(at, QSize(25, 25)));
  return picture;
}

}  // namespace

TfrmAbout::TfrmAbout(const Sprites& sprites, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("About"), QSize(279, 250), nullptr,
                     Placement::OnDesktop) {
  QLabel* product =
      MakeLabel(this, QStringLiteral("Glintrow"), PixelFont(kSerifFont, 21, true), kRed);
  product->adjustSize();
  product->move(48, 8);

  GemPicture(this, sprites.ImageListBlocks.images.at(gcPink), {12, 12});
  GemPicture(this, sprites.ImageListBlocks.images.at(gcGreen), {12, 36});

  PlainLabel(this, QStringLiteral("Version 2.0"), {48, 32});
  PlainLabel(this, QStringLiteral("Internet:"), {48, 64});
  PlainLabel(this, QStringLiteral("E-mail:"), {48, 80});

  // The guard shows an exception in the error box instead of letting it pass into Qt's event
  // handling. The pointer lbSiteURL is read only on a click, after it has been assigned.
  lbSiteURL =
      new LinkLabel(kSiteURL, this, [this] { RunGuarded(this, [this] { lbSiteURLClick(); }); });
  lbSiteURL->adjustSize();
  lbSiteURL->move(92, 64);
  lbEmail =
      new LinkLabel(kSupportEmail, this, [this] { RunGuarded(this, [this] { lbEmailClick(); }); });
  lbEmail->adjustSize();
  lbEmail->move(92, 80);

  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setGeometry(104, 212, 75, 25);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
}

// The address opened is the text on show, so the two cannot differ.
void TfrmAbout::lbSiteURLClick() { OpenLink(this, QUrl(lbSiteURL->text())); }

void TfrmAbout::lbEmailClick() { OpenLink(this, QUrl(QStringLiteral("mailto:") + lbEmail->text())); }

}  // namespace glintrow

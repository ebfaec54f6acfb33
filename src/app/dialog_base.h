// What the game's small dialogs share: a fixed border, a client area of a set size,
// the backdrop tile behind everything (or the plain button face), and the place
// where they come up.
#pragma once

#include <QDialog>
#include <QImage>

class QComboBox;
class QPushButton;
class QScreen;

namespace glintrow {

class BackdropDialog : public QDialog {
 public:
  enum class Placement { OnOwner, OnDesktop };

  // `tile` is repeated over the whole client area; nullptr leaves the button face.
  BackdropDialog(QWidget* parent, const QString& caption, QSize client, const QImage* tile,
                 Placement placement);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage* tile_;
  Placement placement_;
};

// Moves a top-level window, frame included, to the middle of the screen's free area
// (`screen`, or the primary screen when null).
void CentreOnScreen(QWidget* window, QScreen* screen = nullptr);

// A drop-down list of the choosing dialogs (Start Game, Network Game): 157 pixels wide at
// `at`, bold black Comic text, the first item chosen; greyed out while disabled.
QComboBox* MakeChoiceList(QWidget* parent, QPoint at, const QStringList& items);
// "Easy", "Normal", "Hard"; and "Level 1" to "Level 10".
QStringList DifficultyChoices();
QStringList LevelChoices();

// A push button in the dialogs' Comic font, pixelHeight high, in the given colour.
QPushButton* MakeDialogButton(QWidget* parent, const QString& text, const QRect& geometry,
                              const QColor& color, int pixelHeight = 16);

}  // namespace glintrow

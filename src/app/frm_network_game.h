// The dialogs of a game against a player on another computer: the choice of hosting
// or joining (with the name, the port, and for the host the difficulty and start
// level), and the wait for the other player with its Cancel button.
#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/dialog_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace glintrow {

// What the player chose in the Network Game dialog.
struct NetworkChoice {
  bool host = true;
  std::string name;
  std::string address;     // join: the host's name or address
  std::uint16_t port = 0;  // 0 only from code: any free port (the host tells which)
  int difficulty = 10;     // host: 10, 30 or 50, as in Start Game
  int startLevel = 0;      // host: 0 to 9
  // Host: the seed of the game; 0 takes one from the clock.
  std::uint64_t seed = 0;
  // Host: the address to listen on; empty listens on every address.
  std::string listenAddress;
  // From code only: how long the other side may be silent before the game ends
  // (0: the usual limit).
  int quietLimitMs = 0;
};

inline const QString kBadPortMessage = QStringLiteral("Please enter a port number from 1 to 65535.");
inline const QString kNoHostMessage =
    QStringLiteral("Please enter the name or address of the computer that hosts the game.");

// The fields of the dialog as typed; the message for the first one that is not
// usable, or nothing when the choice can be played.
std::optional<QString> CheckNetworkFields(bool host, const QString& name, const QString& address,
                                          const QString& port);

class TfrmNetworkGame : public BackdropDialog {
 public:
  TfrmNetworkGame(const QImage& tile, QWidget* parent);

  // Valid once the dialog was closed with Start.
  const NetworkChoice& Choice() const { return choice_; }

  QLineEdit* edName;
  QRadioButton* rbHost;
  QComboBox* cbGameDiff;
  QComboBox* cbGameLevel;
  QRadioButton* rbJoin;
  QLineEdit* edAddress;
  QLineEdit* edPort;
  QPushButton* btnStart;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FollowMode();
  void btnStartClick();

  NetworkChoice choice_;
};

// "Waiting for the other player..." with Cancel. While it is up, `poll` runs every
// few milliseconds (the window keeps handling its events in between); it answers
// whether the wait is over. Cancel, or the dialog's close box, calls `cancel`.
class TfrmNetworkWait : public BackdropDialog {
 public:
  TfrmNetworkWait(const QImage& tile, QWidget* parent);

  // Shows the dialog until poll() says the wait is over (true) or the player
  // cancels (false).
  bool Wait(const QString& detail, std::function<bool()> poll, std::function<void()> cancel);

  QLabel* lbDetail;
  // What became of someone who tried to join and could not; empty when nothing did.
  QLabel* lbNotice;
  QPushButton* btnCancel;

 protected:
  void reject() override;

 private:
  QTimer poller_;
  std::function<bool()> poll_;
  std::function<void()> cancel_;
};

}  // namespace glintrow

// The window's side of a game against a player on another computer: the dialogs,
// the link (serviced from the window's own event queue, never by spinning), the
// keys of the local player, the shared pause, the names over the wells, and the
// message when the other side ends the game.
#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/game_key.h"
#include "app/frm_network_game.h"

class QLabel;
class QPushButton;
class QSocketNotifier;

namespace glintrow {

class NetworkWindow;

namespace net {
class Session;
}

class NetworkGame : public QObject {
 public:
  // The dialogs' backdrop is `tile`.
  NetworkGame(NetworkWindow& window, const QImage& tile);
  ~NetworkGame() override;

  TfrmNetworkGame& Dialog() { return *dialog_; }
  TfrmNetworkWait& WaitDialog() { return *wait_; }

  // The Game menu's command: the dialog, then the game. Chosen while a game runs,
  // that game ends and the network game begins once it has unwound.
  void Command();
  // Connects, waits for the other player and plays the game to its end; returns
  // false when no game was played. Only one at a time.
  bool Play(const NetworkChoice& choice);

  // A network game is being played: keys, garbage seeds and ticks go through the link.
  bool Active() const { return active_; }
  // The port a hosting side listens on while it waits or plays; 0 otherwise.
  std::uint16_t ListeningPort() const;
  // Why the last network game ended, when the other side or the link ended it.
  const std::string& LastEndText() const { return lastEndText_; }
  // The players' names over the left and the right well.
  const std::array<QLabel*, 2>& NameLabels() const { return names_; }
  // "Waiting for <name>..." over each well while the other side is silent, and
  // the button that leaves the game from there.
  const std::array<QWidget*, 2>& StallCovers() const { return stallCovers_; }
  QPushButton* LeaveButton(int p) const { return leaveButtons_[p]; }

  // ---- Hooks of the window ----
  // At the start of each tick.
  void BeginTick();
  std::uint64_t GarbageSeed();
  // A key from the keyboard or a pad: either well's keys steer the local player's
  // well; the pause key flips the shared pause.
  void Key(GameKey key);
  // The player stopped the game, started another one, or closed the window: the
  // other side is told and the link closes.
  void LocalStop();
  // A local game is about to start: a network game still running ends, and what
  // the last one left over the wells goes.
  void LocalNewGame();
  // Asked before a command that would end a running network game; true when there
  // is none, or the player agrees to leave it.
  bool ConfirmLeave();
  // The player gave up on a silent other side: this side leaves the game.
  void Leave();
  void WindowClosing();
  // A box opened on this side. It holds this side's game still until it closes, so
  // both sides pause, as if the player had paused first.
  void BoxOpened();
  // The result over well p, as this side's player should read it.
  QString ResultText(int p, TOutcome outcome) const;

 private:
  void Service();
  void PauseToggled(bool paused);
  void SharePause();
  void SetPauseCaption(const QString& text);
  void ShowNames(bool show);
  void Finish();
  void ShowMessage(const std::string& text);
  void StartPending();
  void FollowStall();

  NetworkWindow& window_;
  TfrmNetworkGame* dialog_ = nullptr;
  TfrmNetworkWait* wait_ = nullptr;
  net::Session* session_ = nullptr;  // owned by Play while it runs
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer pulse_;
  bool active_ = false;
  bool applyingPeerPause_ = false;
  bool pausedByPeer_ = false;
  bool pausedByBox_ = false;
  bool sharedPause_ = false;  // the pause both sides last agreed on
  QTimer pauseSync_;
  bool closing_ = false;
  std::optional<NetworkChoice> pending_;
  std::array<QLabel*, 2> names_{};
  std::array<QLabel*, 2> nameShadows_{};
  std::array<QWidget*, 2> stallCovers_{};
  std::array<QLabel*, 2> stallLabels_{};
  std::array<QLabel*, 2> stallShadows_{};
  std::array<QPushButton*, 2> leaveButtons_{};
  std::string lastEndText_;
};

}  // namespace glintrow

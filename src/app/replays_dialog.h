// Game/Replays...: the games kept in the replays folder, newest first (date, game,
// players or difficulty, level reached, score, length, result, and a mark for the Top
// 10's games), with Watch, Delete and Open File... for a replay from anywhere.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/dialog_base.h"
#include "replay/replay_folder.h"

class QPushButton;
class QTreeWidget;

namespace glintrow {

class TfrmReplays : public BackdropDialog {
 public:
  TfrmReplays(std::filesystem::path folder, const QImage& tile, QWidget* parent);

  // Reads the folder again; the Top 10's rows mark their games.
  void Refresh(const replay::ReplayFolder::TopRows& rows);
  // Called with the replay chosen by Watch or Open File..., after the dialog closed.
  void OnWatch(std::function<void(const replay::Replay&)> watch) { watch_ = std::move(watch); }

  // The texts of one entry's columns, in their order.
  static QStringList Columns(const replay::ReplayFolder::Entry& entry);

  QTreeWidget* lvReplays;
  QPushButton* btnWatch;
  QPushButton* btnDelete;
  QPushButton* btnOpen;
  QPushButton* btnClose;

 protected:
  // The file Open File... reads; empty when none was chosen.
  virtual QString ChooseFile();

 private:
  void Watch();
  void Delete();
  void Open();
  void Play(const replay::Replay& replay);
  const replay::ReplayFolder::Entry* Current() const;

  replay::ReplayFolder folder_;
  replay::ReplayFolder::TopRows rows_{};
  std::vector<replay::ReplayFolder::Entry> entries_;
  std::function<void(const replay::Replay&)> watch_;
};

}  // namespace glintrow

/*
 * Fills a tree with one row per entry of the replay folder and hands a chosen replay to the
 * callback in watch_. The constructor leaves the list empty; Refresh loads entries_ and adds the
 * rows in the same order, and Current relies on that to turn the selected row back into its entry.
 * Watch and Delete start from Current, while Open reads a file of its own. Watch and Open both
 * finish in Play, which closes the dialog before the callback runs.
 */
#include "app/replays_dialog.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "app/controls.h"
#include "app/desktop.h"
#include "app/error_box.h"
#include "replay/replay_file.h"

namespace glintrow {

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 360;

QString FileName(const std::filesystem::path& file) { return QFile::decodeName(file.filename().c_str()); }

// Part seconds are dropped and minutes never roll over into hours: 3725000 ms is 3725 s and shows
// as 62:05, 59999 ms as 0:59.
QString Length(std::uint32_t ms) {
  const std::uint32_t seconds = ms / 1000;
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Any value other than the first two reads as Hard.
QString Difficulty(int difficulty) {
  return difficulty == DifficultyEasy ? QStringLiteral("Easy")
         : difficulty == DifficultyNormal ? QStringLiteral("Normal")
                                          : QStringLiteral("Hard");
}

}  // namespace

TfrmReplays::TfrmReplays(std::filesystem::path folder, const QImage& tile, QWidget* parent)
    : BackdropDialog(parent, QStringLiteral("Replays"), QSize(kWidth, kHeight), &tile, Placement::OnOwner),
      folder_(std::move(folder)) {
  lvReplays = new QTreeWidget(this);
  lvReplays->setGeometry(8, 8, kWidth - 16, kHeight - 56);
  lvReplays->setRootIsDecorated(false);
  lvReplays->setAllColumnsShowFocus(true);
  lvReplays->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Game"), QStringLiteral("Players"),
                              QStringLiteral("Level"), QStringLiteral("Score"), QStringLiteral("Length"),
                              QStringLiteral("Result"), QStringLiteral("Top 10")});
  lvReplays->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The list ends at 8 + 304 = 312, so buttons from 320 to 352 keep 8 pixels free above and below.
  const int y = kHeight - 40;
  btnWatch = MakeDialogButton(this, QStringLiteral("Watch"), QRect(8, y, 100, 32), Qt::black);
  btnDelete = MakeDialogButton(this, QStringLiteral("Delete"), QRect(116, y, 100, 32), Qt::black);
  btnOpen = MakeDialogButton(this, QStringLiteral("Open File..."), QRect(224, y, 120, 32), Qt::black);
  btnClose = MakeDialogButton(this, QStringLiteral("Close"), QRect(kWidth - 108, y, 100, 32), Qt::black);
  btnWatch->setDefault(true);
  // Each runs under the error box: a file that went away or cannot be removed says so.
  connect(btnWatch, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Watch(); }); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Delete(); }); });
  connect(btnOpen, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Open(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvReplays, &QTreeWidget::itemActivated, this, [this] { RunGuarded(this, [this] { Watch(); }); });
}

// Uses nothing but the entry, so it works without a dialog. Both returns must give eight texts in
// the order of the header labels. An entry without a replay puts its file name in the date column,
// which keeps the row recognisable and lets it still be picked for deletion.
QStringList TfrmReplays::Columns(const replay::ReplayFolder::Entry& entry) {
  if (!entry.replay) {
    return {FileName(entry.file), QString(), QString(), QString(), QString(), QString(),
            QStringLiteral("Cannot be read"), QString()};
  }
  const replay::Replay& r = *entry.replay;
  const bool single = r.setup.GameMode == gmSinglePlayer;
  const QString date =
      QDateTime::fromSecsSinceEpoch(r.startedUnixSeconds).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
  const QString game = single ? QStringLiteral("Single Player")
                       : r.network ? QStringLiteral("Network")
                                   : QStringLiteral("Two Player");
  // Names are the players' own text, shown as it is.
  const QString left = QString::fromStdString(r.names[0]), right = QString::fromStdString(r.names[1]);
  const QString players = r.network ? left + QStringLiteral(" v ") + right : Difficulty(r.setup.Difficulty);
  // Levels are stored from zero and shown from one: 0 and 4 become 1/5.
  const QString level = single ? QString::number(r.levels[0] + 1)
                               : QStringLiteral("%1/%2").arg(r.levels[0] + 1).arg(r.levels[1] + 1);
  const QString score =
      single ? QString::number(r.scores[0]) : QStringLiteral("%1/%2").arg(r.scores[0]).arg(r.scores[1]);
  QString result;
  // Tested before the lost flags: a two player game stopped with neither side lost would otherwise
  // fall through to the last branch and read as a win for the right.
  if (r.ending == replay::Ending::Stopped) {
    result = QStringLiteral("Stopped");
  } else if (single) {
    result = QStringLiteral("Game over");
  } else if (r.lost[0] && r.lost[1]) {
    result = QStringLiteral("Draw");
  } else {
    // A draw is already ruled out, so the right side's flag alone decides: lost as {false, true}
    // means the left won.
    const bool leftWon = r.lost[1];
    result = r.network ? (leftWon ? left : right) + QStringLiteral(" won")
                       : (leftWon ? QStringLiteral("Left won") : QStringLiteral("Right won"));
  }
  return {date, game, players, level, score, Length(r.durationMs), result,
          entry.topTen ? QStringLiteral("Top 10") : QString()};
}

// Keeps a copy of the rows so that Delete can list the folder again without its caller. Replacing
// entries_ invalidates any pointer Current gave out before.
void TfrmReplays::Refresh(const replay::ReplayFolder::TopRows& rows) {
  rows_ = rows;
  entries_ = folder_.List(rows);
  lvReplays->clear();
  for (const auto& entry : entries_) new QTreeWidgetItem(lvReplays, Columns(entry));
  if (lvReplays->topLevelItemCount() > 0) lvReplays->setCurrentItem(lvReplays->topLevelItem(0));
  btnWatch->setEnabled(!entries_.empty());
  btnDelete->setEnabled(!entries_.empty());
}

// With nothing selected the index is -1 and the result is null. The row is used directly as an
// index into entries_, so sorting or filtering the tree alone would pick the wrong game. The
// pointer holds until the next Refresh.
const replay::ReplayFolder::Entry* TfrmReplays::Current() const {
  const int row = lvReplays->indexOfTopLevelItem(lvReplays->currentItem());
  if (row < 0 || row >= static_cast<int>(entries_.size())) return nullptr;
  return &entries_[static_cast<std::size_t>(row)];
}

// Coming from Watch the reference points into entries_, and from Open to a local variable, so a
// callback that needs the replay after it returns has to copy it.
void TfrmReplays::Play(const replay::Replay& replay) {
  accept();
  if (watch_) watch_(replay);
}

void TfrmReplays::Watch() {
  const auto* entry = Current();
  if (!entry) return;
  // An unreadable file shows its stored problem and leaves the dialog open for another choice.
  if (!entry->replay) {
    ShowErrorBox(this, FileName(entry->file).toStdString() + ": " + entry->problem);
    return;
  }
  Play(*entry->replay);
}

// Needs only the entry's file, so unreadable replays can be deleted too. The list is read again
// even when deletion fails, so it shows what the folder holds now; entry must not be used after
// that.
void TfrmReplays::Delete() {
  const auto* entry = Current();
  if (!entry) return;
  const QString name = FileName(entry->file);
  if (QMessageBox::question(this, kAppTitle, QStringLiteral("Delete the replay %1?").arg(name)) != QMessageBox::Yes)
    return;
  if (!folder_.Delete(entry->file)) ShowErrorBox(this, "The replay " + name.toStdString() + " could not be deleted");
  Refresh(rows_);
}

// Virtual, so a subclass can supply a path without opening the modal file dialog.
QString TfrmReplays::ChooseFile() {
  return QFileDialog::getOpenFileName(this, QStringLiteral("Open Replay"), QFile::decodeName(folder_.Folder().c_str()),
                                      QStringLiteral("Glintrow replays (*%1);;All files (*)").arg(replay::ReplaySuffix));
}

// A ReplayError is reported here with the file's name, and the dialog stays open. Other exceptions
// pass on to the RunGuarded call around the click. The file is played directly and is not added to
// the list.
void TfrmReplays::Open() {
  const QString chosen = ChooseFile();
  if (chosen.isEmpty()) return;
  const std::filesystem::path file(QFile::encodeName(chosen).toStdString());
  replay::Replay replay;
  try {
    replay = replay::ReadReplayFile(file);
  } catch (const replay::ReplayError& e) {
    ShowErrorBox(this, FileName(file).toStdString() + ": " + e.what());
    return;
  }
  Play(replay);
}

}  // namespace glintrow

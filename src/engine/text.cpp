/*
 * Turns wells into text and back, two characters a cell: a kind letter and a colour digit, or two
 * dots when empty. ParseWell reads the rows WellRows writes; animation frames and match marks are
 * not carried over.
 */
#include "text.h"

#include <stdexcept>

namespace glintrow {

namespace {

int KindFromLetter(char letter, bool& falling) {
  falling = false;
  switch (letter) {
    case 'b': return gkBlock;
    case 'f': falling = true; return gkBlock;
    case 'w': return gkWheel;
    case 'd': return gkDiamond;
    case 'p': return gkDrip;
    case 'v': return gkIceVert;
    case 'h': return gkIceHorz;
    case 'x': return gkIceAll;
    default: throw std::invalid_argument(std::string("unknown gem letter '") + letter + "'");
  }
}

}  // namespace

// Any other kind gives '?', which KindFromLetter refuses by throwing.
char KindLetter(int kind) {
  switch (kind) {
    case gkBlock: return 'b';
    case gkWheel: return 'w';
    case gkDiamond: return 'd';
    case gkDrip: return 'p';
    case gkIceVert: return 'v';
    case gkIceHorz: return 'h';
    case gkIceAll: return 'x';
    default: return '?';
  }
}

std::string CellText(const TCell& cell) {
  if (!cell.Occupied()) return "..";
  // Only a block shows its falling flag, as 'f'.
  const char kind = cell.Kind == gkBlock && cell.Falling ? 'f' : KindLetter(cell.Kind);
  // A colour outside 0 to 9 becomes '?', so the cell stays two characters wide.
  const char color = cell.Color >= 0 && cell.Color <= 9 ? static_cast<char>('0' + cell.Color) : '?';
  return std::string{kind, color};
}

std::vector<std::string> WellRows(const TBoard& board) {
  std::vector<std::string> rows;
  rows.reserve(BoardRows);
  for (int row = 0; row < BoardRows; ++row) {
    std::string line;
    for (int col = 0; col < BoardCols; ++col) {
      if (col > 0) line += ' ';
      line += CellText(board(col, row));
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

std::string WellText(const TBoard& board) {
  std::string text;
  for (const auto& row : WellRows(board)) text += row + '\n';
  return text;
}

TBoard ParseWell(const std::vector<std::string>& rows) {
  if (rows.size() > static_cast<size_t>(BoardRows)) throw std::invalid_argument("too many rows");
  TBoard board;
  // Rows are set against the floor: given three, the first goes to row BoardRows - 3 and the rows
  // above it are left untouched.
  const int top = BoardRows - static_cast<int>(rows.size());
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    std::string cells;
    // Spaces are dropped before the length check, so "b1 w2" and "b1w2" read alike.
    for (char c : rows[i])
      if (c != ' ') cells += c;
    if (cells.size() != 2 * BoardCols) throw std::invalid_argument("bad row: " + rows[i]);
    for (int col = 0; col < BoardCols; ++col) {
      const char kind = cells[2 * col];
      const char color = cells[2 * col + 1];
      // The first dot alone makes the cell empty; its second character is ignored.
      if (kind == '.') continue;
      TCell& cell = board(col, top + i);
      bool falling = false;
      cell.Kind = static_cast<std::uint8_t>(KindFromLetter(kind, falling));
      cell.Falling = falling;
      cell.Color = color - '0';
    }
  }
  return board;
}

}  // namespace glintrow

// Wells as text, for tests, traces and error messages: one string per row, row 0
// first, each cell two characters separated by single blanks: ".." for an empty
// cell, else the kind's letter and the colour's digit. Kinds: b plain gem, w wheel,
// d diamond, p drip, v vertical ice, h horizontal ice, x cross ice, f a plain gem in
// flight (Falling set).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "types.h"

namespace glintrow {

char KindLetter(int kind);
std::string CellText(const TCell& cell);
std::vector<std::string> WellRows(const TBoard& board);
std::string WellText(const TBoard& board);  // rows joined by newlines

// Reads rows in the same form. Fewer than 18 rows describe the bottom of the well;
// the rows above them are empty. A row may also be written without blanks.
TBoard ParseWell(const std::vector<std::string>& rows);
inline TBoard ParseWell(std::initializer_list<const char*> rows) {
  return ParseWell(std::vector<std::string>(rows.begin(), rows.end()));
}

}  // namespace glintrow

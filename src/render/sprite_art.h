// Draws the gem artwork: every sprite of the game, 24 x 24 with a one-bit mask, and the
// game's icon. The game itself never draws sprites: the sheet is drawn at build time and
// built into the program (see Sprites); the icon is drawn for the window and the desktop.
#pragma once

#include <QImage>
#include <vector>

#include "engine/types.h"

namespace glintrow {

// Where each set lies in the sheet: sets one after the other, wheels by colour, then frame.
inline constexpr int SheetBlocks = 0;                                    // 6, by colour
inline constexpr int SheetDrips = SheetBlocks + ColorCount;              // 6, by colour
inline constexpr int SheetWheels = SheetDrips + ColorCount;              // 6 x 4
inline constexpr int SheetDiamond = SheetWheels + ColorCount * AnimationFrames;  // 4
inline constexpr int SheetIceVert = SheetDiamond + AnimationFrames;      // 4
inline constexpr int SheetIceHorz = SheetIceVert + AnimationFrames;      // 4
inline constexpr int SheetIceAll = SheetIceHorz + AnimationFrames;       // 4
inline constexpr int SpriteSheetCount = SheetIceAll + AnimationFrames;
// The coloured sets come first, so the symbol sheet is the sheet's head.
inline constexpr int SymbolSheetCount = SheetDiamond;

// Every sprite in sheet order, QImage::Format_ARGB32_Premultiplied, alpha 0 or 255, each
// 24 scale x 24 scale pixels: the same drawing with finer pixels for larger screens.
std::vector<QImage> DrawSpriteSheet(int scale = 1);

// The coloured sprites (plain gems, drips, wheels) in sheet order, each with its colour's
// symbol drawn on it, for players who cannot tell the colours apart.
std::vector<QImage> DrawSymbolSheet(int scale = 1);
// The colour a symbol is filled with on gems of this colour: white or the dark outline colour,
// whichever stands out more from the gem's body.
QColor SymbolInk(int color);

// The game's icon, size x size pixels with soft edges: a pair of plain gems. Drawn for the window
// and, at build time, for the desktop's menus.
QImage DrawGameIcon(int size);

}  // namespace glintrow

// The gem artwork: twelve sprite sets of 24 x 24 images with a one-bit mask, the
// backdrop tile behind every window and the colour icons of the quota panels.
// The sprites were drawn at build time and are built into the program; a Sprites
// only points at them. Nothing changes afterwards.
#pragma once

#include <QImage>
#include <array>
#include <vector>

#include "render/sprite_art.h"

namespace glintrow {

// Images of one set, each 24 x 24, QImage::Format_ARGB32_Premultiplied, every
// pixel's alpha either 0 (masked) or 255.
struct SpriteSet {
  std::vector<QImage> images;
};

class Sprites {
 public:
  Sprites();

  SpriteSet ImageListBlocks;                 // 6, by colour
  std::array<SpriteSet, 6> ImageListWheel;   // by colour; 4 each, by frame
  SpriteSet ImageListDiamond;                // 4, by frame
  SpriteSet ImageListDrip;                   // 6, by colour
  SpriteSet ImageListIceVert;                // 4, by frame
  SpriteSet ImageListIceHorz;                // 4, by frame
  SpriteSet ImageListIceAll;                 // 4, by frame

  // The picture of a gem of this kind, colour and frame, CellPixels() square; nullptr
  // when nothing is drawn (an empty cell, an unknown kind, an index outside the set).
  const QImage* Choose(int kind, int color, int frame) const;

  // The size the wells' sprites are drawn at, in device pixels: 24 at first. 48, 72 and
  // 120 point at the sheets drawn at build time at 2x, 3x and 5x; any other size is made
  // once here from the nearest sheet at or above it (5x beyond), reduced smoothly.
  void SetCellPixels(int pixels);
  int CellPixels() const { return cell_; }

  // With symbols on, the coloured sets (plain gems, wheels, drips) and the colour icons
  // carry each colour's symbol; off, they are the plain artwork. Off at first.
  void SetSymbols(bool on);
  bool Symbols() const { return symbols_; }

  // 96 x 96 seamless warm texture, decoded from the JPEG built into the program.
  const QImage& BackdropTile() const { return backdropTile_; }
  // CellPixels() square: the plain gem of one colour on a black ground.
  const QImage& ColorIcon(int color) const { return colorIcons_.at(color); }

 private:
  void PointAtSheet(const unsigned char* colouredSets);
  // The sheet index of a gem; -1 when nothing is drawn.
  static int SheetIndex(int kind, int color, int frame);
  // Makes sized_ and the colour icons for cell_ and the symbols' state.
  void MakeSized();

  QImage backdropTile_;
  std::array<QImage, 6> colorIcons_;
  bool symbols_ = false;
  int cell_ = CellSize;
  std::vector<QImage> sized_;  // the sheet at cell_, when it is not 24
};

}  // namespace glintrow

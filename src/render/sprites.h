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

  // The picture of a gem of this kind, colour and frame; nullptr when nothing is
  // drawn (an empty cell, an unknown kind, an index outside the set).
  const QImage* Choose(int kind, int color, int frame) const;

  // With symbols on, the coloured sets (plain gems, wheels, drips) and the colour icons
  // carry each colour's symbol; off, they are the plain artwork. Off at first.
  void SetSymbols(bool on);
  bool Symbols() const { return symbols_; }

  // 96 x 96 seamless warm texture, decoded from the JPEG built into the program.
  const QImage& BackdropTile() const { return backdropTile_; }
  // 24 x 24: the plain gem of one colour on a black ground.
  const QImage& ColorIcon(int color) const { return colorIcons_.at(color); }

 private:
  void PointAtSheet(const unsigned char* colouredSets);

  QImage backdropTile_;
  std::array<QImage, 6> colorIcons_;
  bool symbols_ = false;
};

}  // namespace glintrow

#pragma once
// The device simulator's pressure mat: the image two feet make on a 32 × 32 mat, and the datagram
// a mat sends for it.
//
// Image: index = row × 32 + column; row 0 at the front (towards the toes), column 0 on the
// person's left. The left foot lies on columns 6..14, the right foot on 17..25, both on rows
// 7..24 (a cell is about 1.5 cm). Each foot is drawn as heel, outer midfoot, forefoot and big-toe
// pads; the values grow with the foot's load (a 35 kg foot peaks near 190 under the heel, an
// empty mat reads 0). The foot's centre of pressure (the plates' a and b) tilts the pressure
// towards the front (b > 0) or back and towards the person's left (a > 0) or right, so the image
// sways with the plates.
//
// Values are 0..255 but never 0x5A (90), which the station reads as a row marker: 90 is sent as 91.
//
// Datagram, 1121 bytes:
//
//   offset        length  content
//   0             1       lead byte 0xAA
//   1 + 34 r      1       0x5A row marker, r = 0..31
//   2 + 34 r      1       row index r
//   3 + 34 r      32      row r's cell values, columns 0..31
//   1089          32      zeros (the frame from the first marker is 1120 bytes)

#include <array>
#include <cstdint>
#include <string>

#include "sim/plate_simulator.h"

namespace footstation::sim {

using MatImage = std::array<std::uint8_t, 1024>;

constexpr std::uint8_t kMatLeadByte = 0xAA;
constexpr std::size_t kMatDatagramBytes = 1121;

// The image of both feet for the plates' state.
MatImage MatPressureImage(const PlatesState& plates);

std::string MatDatagram(const MatImage& image);

}  // namespace footstation::sim

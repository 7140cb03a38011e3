#pragma once
#include <QtGlobal>

// Colours are 0xAARRGGBB; 0 means "the grid's default".
using TColor = quint32;
namespace TColors {
constexpr TColor Default = 0;
constexpr TColor ReadOnly = 0xFFE0E0E0; // read-only cells of the port table
constexpr TColor Info = 0xFFFFFFE1;     // information rows (skip table time rows)
constexpr TColor Fixed = 0xFFF0F0F0;
} // namespace TColors

// What the grid keeps beside the text of one cell (one per cell of a grid that keeps any: small).
struct TCells {
    TColor fillColor = TColors::Default;
    TColor fontColor = TColors::Default;
    qint16 fontSize = 0; // 0: the grid's default
    bool readOnly = false;
};
static_assert(sizeof(TCells) <= 12, "one per cell of the large grids");

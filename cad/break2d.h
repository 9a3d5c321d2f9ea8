// Breaking two picked objects at their crossings. A line and a line, a line and an arc, two arcs
// (circles first replaced by full arcs) are cut exactly; any other pair of lines, frames, arcs,
// circles, polylines and curves is cut as two polylines of their outlines. Every crossing is
// reported for marking; pieces keep their source's layer; the sources are replaced when cut.
#pragma once

#include <string>

#include "cad/construction.h"

namespace cad {

// The break command. Where it cuts nothing the result says why.
TConstructionResult BreakAtCrossings2D(TKQCmp2D& drawing, const TTwoObjectPick& pick);
// Two arcs cut at the crossings that lie on both (as the break command cuts them); arcs that do not
// cross are left alone with NothingToBreakText().
TConstructionResult BreakArcs2D(TKQCmp2D& drawing, int32_t firstArcId, int32_t secondArcId);

// Why the break command left the drawing as it was (TConstructionResult::Message).
std::string NothingToBreakText();
std::string BreakWhatText();

}  // namespace cad

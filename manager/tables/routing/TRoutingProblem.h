#pragma once
// Findings of a whole-table check of the routing and service tables.
#include "TGridProblem.h"

using TRoutingProblem = TGridProblem;
using TRoutingProblems = TGridProblems;

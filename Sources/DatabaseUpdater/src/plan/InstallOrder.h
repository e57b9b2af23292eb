#pragma once

#include "databases/UpdateStep.h"

#include <cstddef>

// The order in which the installer applies a plan, and how it cuts the ordered plan into runs:
// one version step of one update region each, closed by the region's metadata block.
namespace Veltor::Nds::Update::InstallOrder {

// Forward product-level steps first and backward ones last; within a region full installations
// before increments, increments by ascending target, steps back by descending origin and removals
// last; the metadata block (-1) closes every step.
bool goesBefore(const UpdateStep& a, const UpdateStep& b);

// A stable sort of the plan with goesBefore.
void sort(UpdatePlan& plan);

// The sorted plan cut into runs: a run starts at a step and goes on over the next steps of its
// region while they belong to its version step or close it with the metadata block.
std::vector<UpdatePlan> runs(const UpdatePlan& sortedPlan);

} // namespace Veltor::Nds::Update::InstallOrder

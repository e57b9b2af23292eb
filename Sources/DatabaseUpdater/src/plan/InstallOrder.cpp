/*
 * Orders steps with one comparison and then cuts the ordered list where the region or the version
 * step changes. goesBefore() settles the region first, then the versions by direction, and last
 * the block id. runs() relies on that order, because it compares each step only with one reference
 * step of the current run.
 */
#include "plan/InstallOrder.h"

#include <algorithm>

namespace Veltor::Nds::Update::InstallOrder {

namespace {

// 1: a goes first, -1: b goes first, 0: undecided (the block ids decide).
int compareForward(const UpdateStep& a, const UpdateStep& b)
{
    if (!b.isForward())
        return 1;
    const bool aFull = a.fromVersion == 0, bFull = b.fromVersion == 0;
    // A full installation from 0 to 5 goes before an increment from 3 to 4. Two full installations
    // tie here, whatever their targets.
    if (aFull != bFull)
        return aFull ? 1 : -1;
    if (!aFull && a.toVersion != b.toVersion)
        return a.toVersion < b.toVersion ? 1 : -1;
    return 0;
}

int compareBackward(const UpdateStep& a, const UpdateStep& b)
{
    if (b.isForward())
        return -1;
    const bool aRemoval = a.toVersion == 0, bRemoval = b.toVersion == 0;
    if (aRemoval != bRemoval)
        return aRemoval ? -1 : 1;
    if (!aRemoval && a.fromVersion != b.fromVersion)
        return a.fromVersion > b.fromVersion ? 1 : -1;
    return 0;
}

bool sameVersionStep(const UpdateStep& reference, const UpdateStep& next)
{
    if (reference.fromVersion == 0)
        return next.fromVersion == 0;
    if (reference.isForward())
        return next.toVersion == reference.toVersion;
    // After a removal the sort leaves only removals in the region, so no version needs comparing.
    return reference.toVersion == 0 || next.fromVersion == reference.fromVersion;
}

} // namespace

bool goesBefore(const UpdateStep& a, const UpdateStep& b)
{
    if (a.updateRegionId != b.updateRegionId) {
        if (a.isProductLevel())
            return a.isForward();
        if (b.isProductLevel())
            return !b.isForward();
        return a.updateRegionId < b.updateRegionId;
    }
    const int decided = a.isForward() ? compareForward(a, b) : compareBackward(a, b);
    if (decided != 0)
        return decided > 0;
    // Descending ids put the metadata block, id -1, at the end. Equal ids give false, as a strict
    // ordering needs.
    return a.buildingBlockId > b.buildingBlockId;
}

void sort(UpdatePlan& plan)
{
    std::stable_sort(plan.begin(), plan.end(), goesBefore);
}

namespace {

// The end (one past the last step) of the run that starts at plan[begin].
std::size_t runEnd(const UpdatePlan& plan, std::size_t begin)
{
    std::size_t reference = begin;
    std::size_t end = begin + 1;
    for (; end < plan.size(); ++end) {
        const UpdateStep& next = plan[end];
        if (next.updateRegionId != plan[reference].updateRegionId)
            break;
        // When a run begins with a metadata step, the region's next step joins it and becomes the
        // reference.
        if (plan[reference].isMetadata())
            reference = end;
        else if (!next.isMetadata() && !sameVersionStep(plan[reference], next))
            break;
    }
    return end;
}

} // namespace

std::vector<UpdatePlan> runs(const UpdatePlan& sortedPlan)
{
    std::vector<UpdatePlan> cut;
    for (std::size_t begin = 0; begin < sortedPlan.size();) {
        // The end is at least begin + 1, so the loop always advances. In one region, blocks 9 and
        // -1 from 0 to 5 followed by block 9 from 5 to 6 give two runs, of two steps and of one.
        const std::size_t end = runEnd(sortedPlan, begin);
        cut.emplace_back(sortedPlan.begin() + static_cast<std::ptrdiff_t>(begin),
                         sortedPlan.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
    return cut;
}

} // namespace Veltor::Nds::Update::InstallOrder
